// A socket.io@4 server that shows what arrived: every event is answered with
// "seen" {"event", "args"}, the arguments exactly as socket.io decoded them;
// "send" also comes back as a plain message with its argument.
// Prints "listening PORT" once ready; stops on SIGTERM.
import { createServer } from "node:http";
import { createRequire } from "node:module";

const require = createRequire(new URL("../../../server/package.json", import.meta.url));
const { Server } = require("socket.io");

const httpServer = createServer((request, response) => {
    if (!request.url.startsWith("/socket.io/")) response.writeHead(404).end();
});
const io = new Server(httpServer, { transports: ["websocket"] });

io.on("connection", (socket) => {
    socket.onAny((event, ...args) => {
        socket.emit("seen", { event, args });
        if (event === "send") socket.send(args[0]);
    });
});

httpServer.listen(0, "127.0.0.1", () => {
    process.stdout.write(`listening ${httpServer.address().port}\n`);
});
process.on("SIGTERM", () => {
    io.close();
    httpServer.close(() => process.exit(0));
});
