// A scripted realtime server for the waiting-room scene tests: a socket.io@4
// server that writes every event a client sends as one JSON line
// {"got": NAME, "arg": ARG} on standard output, and acts on the JSON lines of
// its standard input: {"emit": NAME, "arg": ARG} sends to every client (ARG as
// given: an object, a string, or absent), {"close": true} disconnects them.
// Prints "listening PORT" once ready and {"connected": true} for each client; stops
// at the end of its input or on SIGTERM.
import { createServer } from "node:http";
import { createInterface } from "node:readline";
import { createRequire } from "node:module";

const require = createRequire(new URL("../../../server/package.json", import.meta.url));
const { Server } = require("socket.io");

const httpServer = createServer((request, response) => {
    if (!request.url.startsWith("/socket.io/")) response.writeHead(404).end();
});
const io = new Server(httpServer, { transports: ["websocket"] });
const write = (object) => process.stdout.write(JSON.stringify(object) + "\n");

io.on("connection", (socket) => {
    write({ connected: true });
    socket.onAny((event, ...args) => write({ got: event, arg: args[0] ?? null }));
});

createInterface({ input: process.stdin }).on("line", (line) => {
    let command;
    try {
        command = JSON.parse(line);
    } catch {
        return;
    }
    if (command.close) {
        io.disconnectSockets(true);
    } else if (typeof command.emit === "string") {
        if (command.arg === undefined) io.emit(command.emit);
        else io.emit(command.emit, command.arg);
    }
}).on("close", stop);

function stop() {
    io.close();
    httpServer.close(() => process.exit(0));
}

httpServer.listen(0, "127.0.0.1", () => {
    process.stdout.write(`listening ${httpServer.address().port}\n`);
});
process.on("SIGTERM", stop);
