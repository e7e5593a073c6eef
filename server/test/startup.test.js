// The eight start-up calls, the pictures they point at, and what any path answers.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import zlib from 'node:zlib';
import { crc32 } from '../src/pictures/png.js';
import { b64, startTestStack } from './helpers.js';

const OWN = 'org.brightleaf.quiz';

test('the start-up chain gets every key the client reads', async (t) => {
  const { post, url } = await startTestStack(t, { settings: { info: { IsMultiChecking: '점검 중입니다' }, start: { NoticeText: '공지' } } });

  const num = (await post('Apps/AppsNum.jsp')).json;
  const apps = (await post('Apps/Apps.jsp', `PackageName=${b64(OWN)}`)).json;
  assert.equal(num.result, 1);
  assert.equal(apps.result, 1);
  assert.equal(num.AppsNum, apps.List.length, 'the main menu shows AppsNum entries of the list');
  assert.ok(num.AppsNum > 0);
  for (const app of apps.List) {
    assert.deepEqual(Object.keys(app).sort(), ['AppContent', 'AppIconUrl', 'AppName', 'LinkUrl', 'PackageName']);
    assert.notEqual(app.PackageName, OWN);
    assert.ok(app.AppIconUrl.startsWith(url('images/')), app.AppIconUrl);
  }

  const member = (await post('Bright/Leaf/MemberInfo.jsp', `MemberID=${b64('device-1')}`)).json;
  assert.deepEqual(member, { result: 1, NickName: '', Coin: 100, CurStage: 1, Score: 0 });

  const info = (await post('Bright/Leaf/Info.jsp')).json;
  assert.deepEqual(info, {
    result: 1, Ad_Full_Show_Num: 3, IsUpdateDirect: 0, App_Version: 1, IsWaitChattingON: 1,
    IsMultiChecking: '점검 중입니다', IsHomeServerON: 0, KDOfferwallPrice: 300, MemberTable: 'BL_QUIZ_MEMBER',
  });

  const start = (await post('Start/Start.jsp', `PackageName=${OWN}`)).json;
  assert.deepEqual(start, { result: 1, IsShow: 1, NoticeText: '공지', IsUpdate: 0, AppVersion: 1, IsMTShow: 1 });

  const ads = (await post('AppsADS/AppsADS.jsp', `PackageName=${b64(OWN)}`)).json;
  assert.ok(ads.List.length > 0);
  for (const ad of ads.List) {
    assert.deepEqual(Object.keys(ad).sort(), ['Content', 'IconUrl', 'ImageUrl', 'LinkUrl', 'PackageName', 'Title']);
  }
  const dialog = (await post('AppsADS/AppsADSDialog.jsp', `PackageName=${b64(OWN)}`)).json;
  assert.ok(dialog.List.length > 0);
  for (const ad of dialog.List) assert.deepEqual(Object.keys(ad).sort(), ['Content', 'IconUrl', 'LinkUrl', 'PackageName', 'Title']);

  const qlist = (await post('Multi/Bright/Leaf/QList.jsp')).json;
  assert.ok(qlist.ListArray.length >= 30);
});

test('the iOS paths answer like the Android ones', async (t) => {
  const { post } = await startTestStack(t);
  const body = `PackageName=${b64(OWN)}`;
  for (const [android, ios] of [
    ['Apps/AppsNum.jsp', 'Apps/IOS_AppsNum.jsp'],
    ['Apps/Apps.jsp', 'Apps/IOS_Apps.jsp'],
    ['AppsADS/AppsADS.jsp', 'AppsADS/IOS_AppsADS.jsp'],
    ['AppsADS/AppsADSDialog.jsp', 'AppsADS/IOS_AppsADSDialog.jsp'],
  ]) {
    assert.deepEqual((await post(ios, body)).json, (await post(android, body)).json, ios);
  }
});

test('an app does not advertise itself', async (t) => {
  const { post } = await startTestStack(t);
  const other = 'org.brightleaf.wordchain';
  for (const p of ['Apps/Apps.jsp', 'AppsADS/AppsADS.jsp', 'AppsADS/AppsADSDialog.jsp']) {
    const { List } = (await post(p, `PackageName=${b64(other)}`)).json;
    assert.ok(!List.some((e) => e.PackageName === other), p);
  }
});

test('start-up calls refuse missing and broken fields with a JSON result', async (t) => {
  const { post } = await startTestStack(t);
  const cases = [
    ['Apps/Apps.jsp', ''],
    ['Apps/Apps.jsp', 'PackageName=not base64!'],
    ['AppsADS/AppsADS.jsp', 'PackageName=YWI'],
    ['AppsADS/AppsADSDialog.jsp', 'Other=1'],
    ['Bright/Leaf/MemberInfo.jsp', ''],
    ['Bright/Leaf/MemberInfo.jsp', 'MemberID='],
    ['Bright/Leaf/MemberInfo.jsp', 'MemberID=%2B%2F'],
    ['Bright/Leaf/MemberInfo.jsp', 'MemberID'],
    ['Start/Start.jsp', ''],
  ];
  for (const [p, body] of cases) {
    const reply = await post(p, body);
    assert.equal(reply.status, 200, `${p} ${body}`);
    assert.equal(reply.type, 'application/json; charset=utf-8');
    assert.equal(reply.json.result, -400, `${p} ${body}`);
  }
});

test('a member id with "+" and "/" is the same member on every call', async (t) => {
  const { post } = await startTestStack(t);
  const id = '??>???'; // Base64 "Pz8+Pz8/"
  assert.equal(b64(id), 'Pz8+Pz8/');
  await post('Bright/Leaf/MemberInfo.jsp', `MemberID=${b64(id)}`);
  await post('Bright/Leaf/UpdateShowAnswer.jsp', `MemberID=${b64(id)}&Type=0`);
  const again = (await post('Bright/Leaf/MemberInfo.jsp', `MemberID=${b64(id)}`)).json;
  assert.equal(again.Coin, 90);
  // "+" read as a blank would have named another member
  const other = (await post('Bright/Leaf/MemberInfo.jsp', 'MemberID=Pz8 Pz8/')).json;
  assert.equal(other.result, -400);
});

function readPng(bytes) {
  assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  const chunks = {};
  for (let at = 8; at < bytes.length; ) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('ascii', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    assert.equal(bytes.readUInt32BE(at + 8 + length), crc32(bytes.subarray(at + 4, at + 8 + length)), `${type} CRC`);
    chunks[type] = Buffer.concat([chunks[type] ?? Buffer.alloc(0), data]);
    at += 12 + length;
  }
  const width = chunks.IHDR.readUInt32BE(0);
  const height = chunks.IHDR.readUInt32BE(4);
  const raw = zlib.inflateSync(chunks.IDAT);
  assert.equal(raw.length, (width * 4 + 1) * height);
  assert.ok('IEND' in chunks);
  return { width, height };
}

test('every picture the lists name is a PNG this server serves', async (t) => {
  const { post, url } = await startTestStack(t);
  const body = `PackageName=${b64(OWN)}`;
  const urls = new Set([
    ...(await post('Apps/Apps.jsp', body)).json.List.map((e) => e.AppIconUrl),
    ...(await post('AppsADS/AppsADS.jsp', body)).json.List.flatMap((e) => [e.ImageUrl, e.IconUrl]),
    ...(await post('AppsADS/AppsADSDialog.jsp', body)).json.List.map((e) => e.IconUrl),
  ]);
  const lastSegments = new Map();
  for (const u of urls) {
    assert.ok(u.startsWith(url('images/')), u);
    const res = await fetch(u);
    assert.equal(res.status, 200, u);
    assert.equal(res.headers.get('content-type'), 'image/png');
    const size = readPng(Buffer.from(await res.arrayBuffer()));
    const expected = u.includes('/notice-') ? { width: 720, height: 1200 } : { width: 128, height: 128 };
    assert.deepEqual(size, expected, u);
    // the client stores a picture under its URL's last segment
    const last = u.slice(u.lastIndexOf('/') + 1);
    assert.ok(!lastSegments.has(last) || lastSegments.get(last) === u, last);
    lastSegments.set(last, u);
  }
  for (const bad of ['images/../settings.default.json', 'images/%2e%2e%2fpackage.json', 'images/nothing.png', 'images/']) {
    const res = await fetch(url(bad));
    assert.equal(res.status, 404, bad);
    assert.equal((await res.json()).result, -404);
  }
});

test('unknown paths, other methods and oversized bodies get JSON errors', async (t) => {
  const { post, url } = await startTestStack(t);
  const unknown = await post('Bright/Leaf/Nothing.jsp');
  assert.equal(unknown.status, 404);
  assert.equal(unknown.type, 'application/json; charset=utf-8');
  assert.equal(unknown.json.result, -404);

  const get = await fetch(url('Bright/Leaf/Info.jsp'));
  assert.equal(get.status, 405);
  assert.equal((await get.json()).result, -405);

  const big = await post('Bright/Leaf/Info.jsp', `A=${'x'.repeat(70 * 1024)}`);
  assert.equal(big.status, 413);
  assert.equal(big.json.result, -413);

  // the server is still there
  assert.equal((await post('Bright/Leaf/Info.jsp')).json.result, 1);
});
