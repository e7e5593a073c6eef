// The lobby and match state of the realtime server, in one place and behind this one interface,
// so that it can move to a shared store when the server runs on more than one machine (README.md).
// It keeps records and reaches everybody in the waiting room; the rules of the lobby, matching,
// invitations and the race live in the modules that call it.

// The socket.io room that holds the sockets of everybody in the waiting room, on each address.
const LOBBY_ROOM = 'lobby';

export class RealtimeState {
  #servers = []; // the socket.io servers of both addresses
  #connections = 0;
  #byNickname = new Map(); // every person who entered the waiting room and is still connected
  #lobby = new Map(); // nickname -> Player, in order of entry
  #queue = []; // { player, since }, oldest first
  #invitations = new Set(); // { inviter, friend, timer }
  #matches = new Set();

  // The servers whose rooms carry the broadcasts.
  attachServers(servers) {
    this.#servers = [...servers];
  }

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
  // The room follows the record, so that a broadcast reaches exactly the players listed here.
  enterLobby(player) {
    const previous = this.#lobby.get(player.nickname);
    if (previous && previous !== player) previous.socket?.leave(LOBBY_ROOM);
    this.#lobby.set(player.nickname, player);
    player.socket?.join(LOBBY_ROOM);
  }

  leaveLobby(player) {
    if (this.#lobby.get(player.nickname) !== player) return false;
    this.#lobby.delete(player.nickname);
    player.socket?.leave(LOBBY_ROOM);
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

  // One packet, encoded once per address and written to every socket in the room, instead of an
  // encoding per player. Bots have no socket and hear nothing, as with a message to one of them.
  broadcastToLobby(event, payload) {
    if (this.#servers.length === 0) {
      for (const p of this.#lobby.values()) p.send(event, payload);
      return;
    }
    for (const io of this.#servers) io.to(LOBBY_ROOM).emit(event, payload);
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
