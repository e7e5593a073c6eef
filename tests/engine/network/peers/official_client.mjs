// The official socket.io-client@4 as the other member of a room: joins ROOM,
// says TEXT, and prints "heard TEXT" for what others say there. Prints
// "ready" once it has joined. Ends when its standard input closes.
//
//   node official_client.mjs PORT ROOM TEXT
import { createRequire } from "node:module";

const require = createRequire(new URL("../../../../server/package.json", import.meta.url));
const { io } = require("socket.io-client");

const [port, room, text] = process.argv.slice(2);
const socket = io(`http://127.0.0.1:${port}`, { transports: ["websocket"], reconnection: false });

socket.on("connect", () => {
    socket.emit("join", room);
    socket.emit("say", text);
    process.stdout.write("ready\n");
});
socket.on("said", (message) => process.stdout.write("heard " + message.text + "\n"));
socket.on("connect_error", (error) => {
    process.stdout.write("error " + error.message + "\n");
    process.exit(1);
});

process.stdin.on("end", () => {
    socket.close();
    process.exit(0);
});
process.stdin.resume();
