// A real socket.io@4 server for the client's integration tests and benchmark.
// Prints "listening PORT" once ready, then one line per notable thing the
// tests wait for ("note ...", "disconnect REASON"). Stops on SIGTERM or when
// its standard input closes, so it never outlives the test.
//
//   node socketio_peer.mjs [--ping-interval MS] [--ping-timeout MS]
import { createServer } from "node:http";
import { createRequire } from "node:module";

const require = createRequire(new URL("../../../../server/package.json", import.meta.url));
const { Server } = require("socket.io");

function option(name, fallback) {
    const index = process.argv.indexOf(name);
    return index >= 0 ? Number(process.argv[index + 1]) : fallback;
}

const httpServer = createServer((request, response) => {
    // socket.io answers its own path; anything else gets a plain 404
    // instead of hanging.
    if (!request.url.startsWith("/socket.io/")) {
        response.writeHead(404).end();
    }
});
const io = new Server(httpServer, {
    transports: ["websocket"],
    pingInterval: option("--ping-interval", 25000),
    pingTimeout: option("--ping-timeout", 20000),
});

function say(line) {
    process.stdout.write(line + "\n");
}

io.on("connection", (socket) => {
    // Packets as they arrive, before socket.io dispatches them: it hands
    // events to handlers on a later tick and drops those still waiting when
    // the client's leave packet comes in the same read, so what a client sent
    // right before leaving is seen only here.
    socket.conn.on("packet", (packet) => {
        if (packet.type !== "message") {
            return;
        }
        if (packet.data.startsWith("2[\"raw\"")) {
            socket.emit("rawSeen", "4" + packet.data);
        } else if (packet.data.startsWith("2[\"note\"")) {
            say("note " + JSON.parse(packet.data.slice(1))[1]);
        }
    });
    socket.on("raw", () => {});
    socket.on("echo", (arg) => socket.emit("echoed", arg));
    socket.on("describe", (arg) => socket.emit("described", { type: typeof arg, arg }));
    socket.on("sendObject", () => socket.emit("object", { n: "홍길동", c: 3, list: [1, "둘", { x: null }] }));
    socket.on("sendString", () => socket.emit("string", "따옴표 \"인용\" 와 \\ 역슬래시"));
    socket.on("sendNothing", () => socket.emit("nothing"));
    socket.on("sendMessage", () => socket.send("안녕"));
    socket.on("kick", () => socket.disconnect(true));
    socket.on("burst", (arg) => {
        const count = Number(arg);
        for (let i = 0; i < count; ++i) {
            socket.emit("b", { i, n: "참가자", s: 1234 });
        }
    });
    socket.on("rtt", (arg) => socket.emit("rtt", arg));
    // One room shared by our client and the official one.
    socket.on("join", (room) => {
        socket.join(room);
        socket.data.room = room;
        socket.to(room).emit("joined", socket.id);
        say("joined " + room);
    });
    socket.on("say", (text) => {
        if (socket.data.room) {
            socket.to(socket.data.room).emit("said", { from: socket.id, text });
        }
    });
    socket.on("disconnect", (reason) => say("disconnect " + reason));
});

httpServer.listen(0, "127.0.0.1", () => say("listening " + httpServer.address().port));

function stop() {
    io.close();
    httpServer.close();
    process.exit(0);
}
process.on("SIGTERM", stop);
process.stdin.on("end", stop);
process.stdin.resume();
