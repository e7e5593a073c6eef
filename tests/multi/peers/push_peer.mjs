// A socket.io@4 server that sends what it is asked to: "push" with the text
// {"event": NAME, "data": VALUE} makes it emit NAME with VALUE to the asker,
// as the realtime server would (objects inline, chat lines as strings).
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
    socket.on("push", (text) => {
        try {
            const { event, data } = JSON.parse(text);
            if (typeof event === "string") socket.emit(event, data);
        } catch {
            // Not a push request: nothing to send.
        }
    });
});

httpServer.listen(0, "127.0.0.1", () => {
    process.stdout.write(`listening ${httpServer.address().port}\n`);
});
process.on("SIGTERM", () => {
    io.close();
    httpServer.close(() => process.exit(0));
});
