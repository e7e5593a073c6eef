// The lobby and match state of a realtime server that runs alone, in this process's memory. It
// answers exactly as the state shared through Redis does (redisState.js, its scripts in
// scripts.js), step for step, so that the event modules run unchanged on either; each step here
// is atomic because nothing else runs while it does.

export class MemoryState {
  #connections = new Map(); // process -> sockets
  #players = new Map(); // nickname -> { sid, proc, memberId, score, match }
  #lobby = new Map(); // nickname -> true, in order of entry
  #queue = new Map(); // nickname -> seconds it joined, in order of joining
  #invitationFrom = new Map(); // inviter -> { token, friend }
  #invitationTo = new Map(); // friend -> inviter
  // id -> { players, questions, stage, friendly, owner }. A match's players are a frozen list of
  // frozen records, replaced when one leaves, so that a caller may keep what it read without a copy.
  #matches = new Map();
  #nextMatchId = 1;

  constructor({ now }) {
    this.now = now;
  }

  async setConnectionCount(proc, count) {
    this.#connections.set(proc, count);
  }

  async connectionCount() {
    let sum = 0;
    for (const count of this.#connections.values()) sum += count;
    return sum;
  }

  // Nicknames and the players' records.
  async claimPlayer({ nickname, sid, proc, memberId, score }) {
    const held = this.#players.get(nickname);
    if (held && held.sid !== sid) return false;
    this.#players.set(nickname, { sid, proc, memberId, score, match: held?.match ?? '' });
    return true;
  }

  async releasePlayer(nickname, sid) {
    const held = this.#players.get(nickname);
    if (held?.sid !== sid) return null;
    this.#players.delete(nickname);
    return held.match;
  }

  async player(nickname) {
    const held = this.#players.get(nickname);
    return held ? { ...held } : null;
  }

  async playerMatch(nickname, sid) {
    const held = this.#players.get(nickname);
    return held?.sid === sid && held.match ? held.match : null;
  }

  async clearPlayerMatch(nickname, matchId) {
    const held = this.#players.get(nickname);
    if (held?.match === String(matchId)) held.match = '';
  }

  // The waiting room.
  async enterLobby(nickname, sid) {
    if (this.#players.get(nickname)?.sid !== sid) return 0;
    this.#lobby.set(nickname, true);
    return this.#lobby.size;
  }

  async leaveLobby(nickname) {
    return this.#lobby.delete(nickname) ? this.#lobby.size : null;
  }

  async inLobby(nickname) {
    return this.#lobby.has(nickname);
  }

  async lobbyCount() {
    return this.#lobby.size;
  }

  // Random matching.
  async enqueue(nickname) {
    if (!this.#lobby.has(nickname)) return false;
    if (!this.#queue.has(nickname)) this.#queue.set(nickname, this.now());
    return true;
  }

  async dequeue(nickname) {
    return this.#queue.delete(nickname);
  }

  async takeMatch({ matchWaitSeconds, botsEnabled, fillAfterSeconds, size }) {
    const queue = [...this.#queue];
    const now = this.now();
    let take;
    if (queue.length >= size) {
      take = size;
    } else if (queue.length >= 2) {
      // Counted from the moment a second player joined, so a late pair still gets a chance of
      // a third and fourth.
      const due = queue[1][1] + matchWaitSeconds;
      if (now < due) return { waitSeconds: due - now };
      take = queue.length;
    } else if (queue.length === 1 && botsEnabled) {
      const due = queue[0][1] + fillAfterSeconds;
      if (now < due) return { waitSeconds: due - now };
      take = 1;
    } else {
      return {};
    }
    const form = queue.slice(0, take).map(([nickname]) => nickname);
    for (const nickname of form) this.#queue.delete(nickname);
    return { form };
  }

  // Invitations: at most one out and one in per player.
  #dropFrom(inviter) {
    const sent = this.#invitationFrom.get(inviter);
    if (!sent) return null;
    this.#invitationFrom.delete(inviter);
    if (this.#invitationTo.get(sent.friend) === inviter) this.#invitationTo.delete(sent.friend);
    return sent.friend;
  }

  #dropTo(friend) {
    const inviter = this.#invitationTo.get(friend);
    if (inviter === undefined) return null;
    this.#dropFrom(inviter);
    this.#invitationTo.delete(friend);
    return inviter;
  }

  #pending(inviter, friend) {
    return this.#invitationTo.get(friend) === inviter && this.#invitationFrom.get(inviter)?.friend === friend;
  }

  async invite(inviter, friend, token) {
    if (!this.#lobby.has(inviter)) return '';
    this.#dropFrom(inviter);
    this.#queue.delete(inviter);
    if (friend === inviter || !this.#lobby.has(friend)) return 'fIN';
    if (this.#queue.has(friend) || this.#invitationFrom.has(friend)) return 'fIM';
    if (this.#invitationTo.has(friend)) return 'fII';
    this.#invitationFrom.set(inviter, { token, friend });
    this.#invitationTo.set(friend, inviter);
    return 'fI';
  }

  async accept(friend, inviter) {
    if (!this.#lobby.has(friend)) return { answer: '', other: null };
    const open = this.#pending(inviter, friend);
    if (!this.#lobby.has(inviter)) {
      if (open) this.#dropFrom(inviter);
      return { answer: 'fIWN', other: null };
    }
    if (!open) return { answer: 'fIMC', other: null };
    this.#dropFrom(inviter);
    this.#dropFrom(friend);
    const other = this.#dropTo(inviter);
    this.#queue.delete(friend);
    this.#queue.delete(inviter);
    return { answer: 'ok', other };
  }

  async decline(friend, inviter) {
    if (!this.#pending(inviter, friend)) return false;
    this.#dropFrom(inviter);
    return true;
  }

  async expireInvitation(inviter, token) {
    if (this.#invitationFrom.get(inviter)?.token !== token) return false;
    this.#dropFrom(inviter);
    return true;
  }

  async dropInvitations(nickname, { sentOnly = false } = {}) {
    this.#dropFrom(nickname);
    return sentOnly ? null : this.#dropTo(nickname);
  }

  // Matches.
  async nextMatchId() {
    return this.#nextMatchId++;
  }

  async createMatch({ id, players, questions, friendly, owner }) {
    const frozen = Object.freeze(players.map((p) => Object.freeze({ ...p })));
    this.#matches.set(String(id), { players: frozen, questions, stage: 1, friendly, owner });
  }

  async deleteMatch(id) {
    this.#matches.delete(String(id));
  }

  async joinMatch(nickname, id) {
    const held = this.#players.get(nickname);
    if (!held || held.match !== '') return null;
    held.match = String(id);
    return { sid: held.sid, memberId: held.memberId, score: Number(held.score) || 0 };
  }

  async match(id) {
    const m = this.#matches.get(String(id));
    if (!m) return null;
    return { id: String(id), players: m.players, stage: m.stage, questions: m.questions, owner: m.owner };
  }

  async matchOfPlayer(nickname, sid) {
    const id = await this.playerMatch(nickname, sid);
    return id ? this.match(id) : null;
  }

  async leaveMatch(id, nickname) {
    const m = this.#matches.get(String(id));
    const at = m ? m.players.findIndex((p) => p.n === nickname) : -1;
    if (at < 0) return null;
    m.players = Object.freeze(m.players.filter((_, i) => i !== at));
    const humans = m.players.filter((p) => p.b !== 1).length;
    if (humans === 0) this.#matches.delete(String(id));
    return { players: m.players, stage: m.stage, humans };
  }

  async award(id, stage) {
    const m = this.#matches.get(String(id));
    if (!m || m.stage !== stage) return 0;
    m.stage += 1;
    return m.stage;
  }
}
