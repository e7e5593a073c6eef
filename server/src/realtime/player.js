// One participant of the realtime server: a person on a socket, or a bot that the server plays
// itself. Bots have no socket; what is sent to them is dropped, and the match drives them directly.

export class Player {
  constructor({ key, nickname, score = 0, memberId = null, socket = null, bot = false }) {
    this.key = key;
    this.nickname = nickname;
    this.score = score;
    this.memberId = memberId;
    this.socket = socket;
    this.bot = bot;
    this.match = null; // the match this player is in, null outside one
  }

  send(event, payload) {
    if (this.socket && this.socket.connected) this.socket.emit(event, payload);
  }
}
