// The lobby and match state of the realtime server, in one place and behind this one interface,
// so that it can move to a shared store when the server runs on more than one machine (README.md).
// It keeps records and reaches everybody in the waiting room; the rules of the lobby, matching,
// invitations and the race live in the modules that call it.

export class RealtimeState {
  #connections = 0;
  #byNickname = new Map(); // every person who entered the waiting room and is still connected
  #lobby = new Map(); // nickname -> Player, in order of entry
  #queue = []; // { player, since }, oldest first
  #invitations = new Set(); // { inviter, friend, timer }
  #matches = new Set();

  // Connections: every socket on either address counts.
  addConnection() {
    this.#connections += 1;
  }

  removeConnection() {
    this.#connections -= 1;
  }

  get connectionCount() {
    return this.#connections;
  }

  // Nicknames: one connection per nickname at a time.
  holderOf(nickname) {
    return this.#byNickname.get(nickname) ?? null;
  }

  hold(player) {
    this.#byNickname.set(player.nickname, player);
  }

  release(player) {
    if (this.#byNickname.get(player.nickname) === player) this.#byNickname.delete(player.nickname);
  }

  // The waiting room.
  enterLobby(player) {
    this.#lobby.set(player.nickname, player);
  }

  leaveLobby(player) {
    if (this.#lobby.get(player.nickname) !== player) return false;
    this.#lobby.delete(player.nickname);
    return true;
  }

  inLobby(player) {
    return this.#lobby.get(player.nickname) === player;
  }

  lobbyPlayer(nickname) {
    return this.#lobby.get(nickname) ?? null;
  }

  lobbyPlayers() {
    return [...this.#lobby.values()];
  }

  get lobbyCount() {
    return this.#lobby.size;
  }

  broadcastToLobby(event, payload) {
    for (const p of this.#lobby.values()) p.send(event, payload);
  }

  // Random matching.
  enqueue(player, since) {
    if (!this.isQueued(player)) this.#queue.push({ player, since });
  }

  dequeue(player) {
    const at = this.#queue.findIndex((entry) => entry.player === player);
    if (at < 0) return false;
    this.#queue.splice(at, 1);
    return true;
  }

  isQueued(player) {
    return this.#queue.some((entry) => entry.player === player);
  }

  queued() {
    return this.#queue.map((entry) => ({ ...entry }));
  }

  // Friend invitations: a player sends at most one and receives at most one at a time.
  addInvitation(invitation) {
    this.#invitations.add(invitation);
  }

  removeInvitation(invitation) {
    return this.#invitations.delete(invitation);
  }

  invitationFrom(inviter) {
    for (const invitation of this.#invitations) if (invitation.inviter === inviter) return invitation;
    return null;
  }

  invitationTo(friend) {
    for (const invitation of this.#invitations) if (invitation.friend === friend) return invitation;
    return null;
  }

  invitations() {
    return [...this.#invitations];
  }

  // Matches under way or showing their result.
  addMatch(match) {
    this.#matches.add(match);
  }

  removeMatch(match) {
    this.#matches.delete(match);
  }

  matches() {
    return [...this.#matches];
  }
}
