#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets.

Server replies are fetched from a running dev stack (its real answers to all
fourteen calls and to the house offerwall's, refusals included), with question
lists at the edges of their direct reader written here; the realtime
events are the ones the dev realtime server sends, written as its modules
build them; the other seeds are built here from the formats themselves.

    npm --prefix server start -- --http-port 0 --realtime-a-port 0 --realtime-b-port 0 --data-dir DIR
    python3 tests/fuzz/make_seeds.py http://127.0.0.1:PORT/
"""
import base64
import json
import os
import struct
import sys
import urllib.request
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def b64(text):
    return base64.b64encode(text.encode()).decode()


MEMBER = b64("seed-member-1")
PACKAGE = "org.brightleaf.quiz"

# In the order of the reply fuzzer's table: the selector byte is the index.
CALLS = [
    ("AppsNum", "Apps/AppsNum.jsp", ""),
    ("Apps", "Apps/Apps.jsp", "PackageName=" + b64(PACKAGE)),
    ("MemberInfo", "Bright/Leaf/MemberInfo.jsp", "MemberID=" + MEMBER),
    ("Info", "Bright/Leaf/Info.jsp", ""),
    ("Start", "Start/Start.jsp", "PackageName=" + PACKAGE),
    ("AppsADS", "AppsADS/AppsADS.jsp", "PackageName=" + b64(PACKAGE)),
    ("AppsADSDialog", "AppsADS/AppsADSDialog.jsp", "PackageName=" + b64(PACKAGE)),
    ("QList", "Multi/Bright/Leaf/QList.jsp", ""),
    ("UpdateStage", "Bright/Leaf/UpdateCurStage.jsp", "MemberID=" + MEMBER),
    ("UpdateShowAnswer", "Bright/Leaf/UpdateShowAnswer.jsp", "MemberID=" + MEMBER + "&Type=1"),
    ("UpdateNickName", "Bright/Leaf/UpdateNickName.jsp", "MemberID=" + MEMBER + "&NickName=별빛여우"),
    ("UpdateNickNameChange", "Bright/Leaf/UpdateNickNameChange.jsp", "MemberID=" + MEMBER + "&NickName=달빛곰"),
    ("UpdateOfferCoin", "Bright/Leaf/UpdateCoin.jsp", "MemberID=" + MEMBER + "&Coin=" + b64("300")),
    ("UpdateCoinInApp", "Bright/Leaf/UpdateCoinInApp.jsp", "MemberID=" + MEMBER + "&ProductId=" + b64("coin_pack_1")),
]


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data if isinstance(data, bytes) else data.encode())


def post(base, path, body):
    request = urllib.request.Request(base + path, data=body.encode(), method="POST",
                                     headers={"Content-Type": "application/x-www-form-urlencoded; charset=utf-8"})
    with urllib.request.urlopen(request, timeout=10) as reply:
        return reply.read()


def server_replies(base):
    for index, (name, path, body) in enumerate(CALLS):
        write("fuzz_server_replies", name, bytes([index]) + post(base, path, body))
    # Refusals: a second stage update past the catalogue, a nickname taken.
    write("fuzz_server_replies", "UpdateNickName-taken", bytes([10]) + post(base, CALLS[10][1], CALLS[10][2]))
    write("fuzz_server_replies", "UpdateShowAnswer-refused",
          bytes([9]) + post(base, CALLS[9][1], "MemberID=" + b64("nobody-at-all") + "&Type=1"))
    offerwall_replies(base)


# After the fourteen calls in the reply fuzzer's table: the offerwall call in
# its three modes, then its first-install check.
OFFERWALL_LIST, OFFERWALL_CHECK, OFFERWALL_CREDIT, OFFERWALL_FIRST_DOWN = 14, 15, 16, 17


def offerwall_replies(base):
    table = json.loads(post(base, "Bright/Leaf/Info.jsp", ""))["MemberTable"]

    def offerwall(mode, **fields):
        body = "MemberID=" + MEMBER + "&CurMemberTable=" + b64(table)
        for key, value in fields.items():
            body += "&" + key + "=" + b64(value)
        return post(base, "KiteDawn/KDOfferwall.jsp", body + "&Type=" + b64(str(mode)))

    def first_down(checked):
        return post(base, "KiteDawn/KDOfferwallFirstDownCheck.jsp", "MemberID=" + MEMBER + "&Table=" + b64(checked))

    listed = offerwall(5491)
    write("fuzz_server_replies", "KDOfferwallList", bytes([OFFERWALL_LIST]) + listed)
    offers = [offer["MemberTable"] for offer in json.loads(listed)["ListArray"]]
    offer = offers[0]
    write("fuzz_server_replies", "KDOfferwallFirstDownCheck", bytes([OFFERWALL_FIRST_DOWN]) + first_down(offer))
    write("fuzz_server_replies", "KDOfferwallCheck", bytes([OFFERWALL_CHECK]) + offerwall(5492, IMT=offer))
    write("fuzz_server_replies", "KDOfferwallCredit",
          bytes([OFFERWALL_CREDIT]) + offerwall(5493, Coin="300", IMT=offer))
    # Refusals: the paid offer checked again (-300), an unknown offer, this app's own table (-1).
    write("fuzz_server_replies", "KDOfferwallCheck-not-first",
          bytes([OFFERWALL_CHECK]) + offerwall(5492, IMT=offer))
    write("fuzz_server_replies", "KDOfferwallCredit-unknown",
          bytes([OFFERWALL_CREDIT]) + offerwall(5493, Coin="300", IMT="NO_SUCH_TABLE"))
    write("fuzz_server_replies", "KDOfferwallFirstDownCheck-own",
          bytes([OFFERWALL_FIRST_DOWN]) + first_down(table))


def ws_frame(opcode, payload, final=True):
    payload = payload.encode() if isinstance(payload, str) else payload
    head = bytes([(0x80 if final else 0) | opcode])
    if len(payload) < 126:
        head += bytes([len(payload)])
    elif len(payload) <= 0xFFFF:
        head += b"\x7e" + struct.pack(">H", len(payload))
    else:
        head += b"\x7f" + struct.pack(">Q", len(payload))
    return head + payload


SIO_PACKETS = [
    '0{"sid":"Yk3tC2qvN9XxA0AAAAB","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000}',
    '40{"sid":"1xHkLzj0aBcD5EAAAAC"}',
    '42["wrJ","{\\"c\\":3,\\"n\\":\\"별빛여우\\"}"]',
    '42["wrM","별빛여우 : 안녕하세요"]',
    '42["N","{\\"a\\":\\"호랑이\\",\\"n\\":\\"달빛곰\\",\\"q1\\":4,\\"q2\\":2,\\"s\\":6}"]',
    '42["matched",{"players":[{"n":"별빛여우","s":12},{"n":"달빛곰","s":7}],"q1":0,"q2":3,"s":1}]',
    '431["ack",{"ok":true}]',
    '2',
    '41',
]


def frames_and_packets():
    stream = b"".join(ws_frame(0x1, "4" + packet) for packet in SIO_PACKETS)
    write("fuzz_websocket_frames", "session", b"\x07" + stream)
    write("fuzz_websocket_frames", "fragmented", b"\x03" + ws_frame(0x1, "42[\"wrM\",", final=False)
          + ws_frame(0x9, "") + ws_frame(0x0, "\"안녕\"]"))
    write("fuzz_websocket_frames", "long-and-close", b"\x3f" + ws_frame(0x1, "42" + json.dumps(["wrM", "가" * 400]))
          + ws_frame(0x8, struct.pack(">H", 1000) + b"bye"))
    for index, packet in enumerate(SIO_PACKETS):
        text = packet[1:] if packet[0] == "0" else packet[2:] if packet.startswith("4") else packet
        write("fuzz_socketio_packets", "packet-%d" % index, text)


# The realtime events of the two multiplayer scenes, in the order of each
# fuzzer's list (the selector byte is the index; one past the list spells the
# name out before a newline). The data is the JSON text of the event's
# argument as the realtime server builds it (server/src/realtime: lobby.js,
# matching.js, match.js, game.js, race.js, invitations.js): objects with
# their members in the server's order, chat lines as JSON strings. The
# player's own nickname is the fuzzer's: "별빛여우" in the room, "나" in the race.
ROOM_EVENTS = ["connect", "wrM", "wrJ", "wrL", "wW", "tP", "md", "fI", "fIN", "fIM", "fII", "fIR", "fIC",
               "fIWN", "fIMC"]
ROOM_SEEDS = [
    ("connect", "connect", ""),
    ("wrJ-own", "wrJ", {"n": "별빛여우", "c": 3}),
    ("wrJ-other", "wrJ", {"n": "달빛곰", "c": 4}),
    ("wrL", "wrL", {"n": "달빛곰", "c": 3}),
    ("wW", "wW", {"c": 1}),
    ("tP", "tP", {"c": 7}),
    ("wrM", "wrM", "별빛여우 : 안녕하세요"),
    ("wrM-bot", "wrM", "하늘고래 : 반가워요! 같이 한 판 해요"),
    ("wrM-staff", "wrM", "운영자 : 점검 안내"),
    ("md-four", "md", {"s": 1, "q1": 2, "q2": 4, "n1": "별빛여우", "s1": 42, "n2": "달빛곰", "s2": 7,
                       "n3": "하늘고래", "s3": 0, "n4": "구름", "s4": 15}),
    ("md-friends", "md", {"s": 1, "q1": 0, "q2": 1, "n1": "달빛곰", "s1": 7, "n2": "별빛여우", "s2": 42}),
    ("fI", "fI", {}),
    ("fIN", "fIN", {}),
    ("fIM", "fIM", {}),
    ("fII", "fII", {}),
    ("fIR", "fIR", {"n": "달빛곰"}),
    ("fIC", "fIC", {}),
    ("fIWN", "fIWN", {}),
    ("fIMC", "fIMC", {}),
    ("unknown-case", "WRJ", {"n": "달빛곰", "c": 4}),
]
RACE_EVENTS = ["gC", "gM", "gML", "gL", "N", "aERR", "gE", "gAS", "gAL", "gAE"]
RACE_SEEDS = [
    ("gC", "gC", "가람 : 어렵다"),
    ("gM", "gM", "나래 : 호랑나비"),
    ("gML-own", "gML", {"n": "나", "m": "나 : 호랑이"}),
    ("gL", "gL", {"n": "다온"}),
    ("N-own", "N", {"s": 2, "q1": 1, "q2": 3, "n": "나"}),
    ("N-other", "N", {"s": 7, "q1": 2, "q2": 0, "n": "가람"}),
    ("N-last", "N", {"s": 21, "q1": 0, "q2": 0, "n": "나래"}),
    ("aERR", "aERR", {}),
    ("gE", "gE", {}),
    ("gAS", "gAS", {"c": 90}),
    ("gAL", "gAL", {"c": 4}),
    ("gAE", "gAE", {}),
    ("unknown", "n", {"s": 2, "q1": 0, "q2": 0, "n": "나"}),
]


def event_data(argument):
    if argument == "":
        return ""
    return json.dumps(argument, ensure_ascii=False, separators=(",", ":"))


def scene_events():
    for target, names, seeds in [("fuzz_waiting_room_events", ROOM_EVENTS, ROOM_SEEDS),
                                 ("fuzz_race_events", RACE_EVENTS, RACE_SEEDS)]:
        for seed, name, argument in seeds:
            data = event_data(argument)
            if name in names:
                write(target, seed, bytes([names.index(name)]) + data.encode())
            else:
                write(target, seed, bytes([len(names)]) + (name + "\n" + data).encode())


def png(width, height, color_type, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in rows)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


# A baseline 16 x 8 JPEG in one colour, as a photo editor saves it.
JPEG_16X8 = base64.b64decode(
    "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAYEBQYFBAYGBQYHBwYIChAKCgkJChQODwwQFxQYGBcUFhYaHSUfGhsjHBYWICwg"
    "IyYnKSopGR8tMC0oMCUoKSj/2wBDAQcHBwoIChMKChMoGhYaKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgo"
    "KCgoKCgoKCgoKCgoKCj/wAARCAAIABADASIAAhEBAxEB/8QAFQABAQAAAAAAAAAAAAAAAAAAAAb/xAAUEAEAAAAAAAAAAAAA"
    "AAAAAAAA/8QAFQEBAQAAAAAAAAAAAAAAAAAAAQf/xAAUEQEAAAAAAAAAAAAAAAAAAAAA/9oADAMBAAIRAxEAPwCKAKlv/9k=")


def pictures():
    write("fuzz_picture_decode", "rgba-4x4", png(4, 4, 6, [bytes([200, 100, 50, 128]) * 4] * 4))
    write("fuzz_picture_decode", "rgb-8x2", png(8, 2, 2, [bytes([10, 20, 30]) * 8] * 2))
    write("fuzz_picture_decode", "gray-3x3", png(3, 3, 0, [bytes([99]) * 3] * 3))
    write("fuzz_picture_decode", "jpeg-16x8", JPEG_16X8)


QLIST = 7


def question_list_edges():
    """Question lists at the edges of the direct reader: what it takes and what it leaves to the tree."""
    edges = {
        "escapes": r'{"result":1,"ListArray":[{"Stage":1,"Subject":"\"\\\/\b\f\n\r\t\u00e9\uAC00\u0000",'
                   r'"AnswerList":["\ud83d\ude00","\udc00","\ud800\u0041"]}]}',
        "broken-utf8": b'{"result":1,"ListArray":[{"Stage":2,"Subject":"\xc0\xaf","AnswerList":["\xea\xb0","\xff"]}]}',
        "types-and-twice": '{"result":0,"ListArray":[5,{"Stage":"3","Stage":2,"Subject":7,"AnswerList":["a",9,[],{}],'
                           '"HintList":"h"}],"result":1,"ListArray":[{"Stage":-0},{"Stage":2147483648}]}',
        "numbers": '{"result":1,"ListArray":[{"Stage":2.0},{"Stage":1e2},{"Stage":01},{"Stage":1234567890123456789}]}',
        "lenient": '{"result":1, // list\n"ListArray":[{"Stage":1,"x":[[[{"y":null}]]]},],/* end */} tail',
    }
    for name, text in edges.items():
        data = text if isinstance(text, bytes) else text.encode()
        write("fuzz_server_replies", "QList-" + name, bytes([QLIST]) + data)


def settings_and_base64_and_lines():
    write("fuzz_settings_file", "written",
          '{\n "UDKey_MainPopup_CNT" : 2,\n "UDKey_MainPopup_FirstPKName" : "org.brightleaf.hanja",\n'
          ' "UDKey_MainPopup_REVIEW" : 1,\n "닉네임" : "별빛여우"\n}\n')
    write("fuzz_settings_file", "empty-object", "{}\n")
    for name, text in [("member", MEMBER), ("product", b64("coin_pack_1")), ("padded", "YQ=="), ("nickname", b64("별빛여우"))]:
        write("fuzz_base64", name, text)
    lines = [
        '{"id": 1, "cmd": "waitFor", "until": {"scene": 1001}, "timeout": 20}',
        '{"id": 2, "cmd": "tap", "selector": {"class": "MenuItem", "name": "start"}}',
        '{"id": 3, "cmd": "setPrefs", "values": {"UDKey_MainPopup_REVIEW": 1, "닉네임": "별빛여우"}}',
        '{"id": 4, "cmd": "type", "text": "호랑이"}',
        '{"id": "s", "cmd": "state"}',
    ]
    write("fuzz_driver_lines", "session", "\x05" + "\r\n".join(lines) + "\n")
    write("fuzz_driver_lines", "one-request", "\x1f" + lines[0])


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    base = sys.argv[1] if sys.argv[1].endswith("/") else sys.argv[1] + "/"
    server_replies(base)
    question_list_edges()
    scene_events()
    frames_and_packets()
    pictures()
    settings_and_base64_and_lines()
