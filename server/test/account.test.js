// The six account calls: the server decides coins, nicknames and progress.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { INT32_MAX } from '../src/members.js';
import { b64, startTestStack } from './helpers.js';

const coinOf = async (post, member) => (await post('Bright/Leaf/MemberInfo.jsp', `MemberID=${member.encoded}`)).json.Coin;

test('every account call refuses an unknown member and a broken member id', async (t) => {
  const { post } = await startTestStack(t);
  const calls = [
    ['Bright/Leaf/UpdateCurStage.jsp', ''],
    ['Bright/Leaf/UpdateShowAnswer.jsp', '&Type=0'],
    ['Bright/Leaf/UpdateNickName.jsp', '&NickName=길동'],
    ['Bright/Leaf/UpdateNickNameChange.jsp', '&NickName=길동'],
    ['Bright/Leaf/UpdateCoin.jsp', `&Coin=${b64('10')}`],
    ['Bright/Leaf/UpdateCoinInApp.jsp', `&ProductId=${b64('coin_pack_1')}`],
  ];
  for (const [p, rest] of calls) {
    assert.equal((await post(p, `MemberID=${b64('never-seen')}${rest}`)).json.result, -404, p);
    assert.equal((await post(p, `MemberID=bm9*${rest}`)).json.result, -400, p);
    assert.equal((await post(p, rest.slice(1))).json.result, -400, p);
  }
});

test('UpdateCurStage raises the stage by one, up to one past the last stage', async (t) => {
  const { post, newMember, stack } = await startTestStack(t);
  const member = await newMember();
  const stages = stack.services.catalogue.length / 5;
  const seen = [];
  for (let i = 0; i < stages + 2; i++) seen.push((await post('Bright/Leaf/UpdateCurStage.jsp', `MemberID=${member.encoded}`)).json.CurStage);
  assert.deepEqual(seen.slice(0, 3), [2, 3, 4]);
  assert.deepEqual(seen.slice(-3), [stages + 1, stages + 1, stages + 1]);
  assert.equal((await post('Bright/Leaf/MemberInfo.jsp', `MemberID=${member.encoded}`)).json.CurStage, stages + 1);
});

test('UpdateShowAnswer charges 10 for a hint and 15 for an answer, refusing a short balance with -100', async (t) => {
  const { post, newMember } = await startTestStack(t, { settings: { startingCoins: 25 } });
  const member = await newMember();
  const show = async (type) => (await post('Bright/Leaf/UpdateShowAnswer.jsp', `MemberID=${member.encoded}&Type=${type}`)).json;
  assert.deepEqual(await show(1), { result: 1, Coin: 10 });
  assert.equal((await show(1)).result, -100);
  assert.deepEqual(await show(0), { result: 1, Coin: 0 });
  assert.equal((await show(0)).result, -100);
  for (const type of ['2', '-1', '01', '', 'constructor']) assert.equal((await show(type)).result, -400, type);
  assert.equal(await coinOf(post, member), 0);
});

test('a first nickname is registered free, kept byte for byte and unique', async (t) => {
  const { post, newMember, stack } = await startTestStack(t);
  const [a, b] = [await newMember(), await newMember()];
  const register = async (m, name) => (await post('Bright/Leaf/UpdateNickName.jsp', `MemberID=${m.encoded}&NickName=${name}`)).json;

  assert.equal((await register(a, '길동1')).result, 1);
  assert.equal((await register(a, '길동1')).result, 1, 'the same name again is no change');
  assert.equal((await register(b, '길동1')).result, -100, 'taken');
  assert.equal((await register(a, '다른이름')).result, -400, 'renaming goes through the paid change');
  for (const bad of ['', '홍 길동', 'a+b', 'a%2Bb', 'abc_1', '여덟글자닉네임임']) assert.equal((await register(b, bad)).result, -400, bad);

  // Decomposed jamo spell the same name: it is kept in NFC, and taken.
  assert.equal((await register(b, '길동1'.normalize('NFD'))).result, -100);
  assert.deepEqual(await register(b, '\u1100\u1161'), { result: 1, NickName: '가' }); // 가 as two jamo
  assert.equal(stack.services.members.findById(b.id).nickname, '가');
  const info = (await post('Bright/Leaf/MemberInfo.jsp', `MemberID=${a.encoded}`)).json;
  assert.equal(info.NickName, '길동1');
  assert.equal(stack.services.members.findByNickname('길동1').memberId, a.id);
  assert.equal(await coinOf(post, a), 100);
});

test('a nickname change costs 10 coins: -100 when taken, -200 when coins are short', async (t) => {
  const { post, newMember } = await startTestStack(t, { settings: { startingCoins: 15 } });
  const [a, b] = [await newMember(), await newMember()];
  await post('Bright/Leaf/UpdateNickName.jsp', `MemberID=${a.encoded}&NickName=에이`);
  await post('Bright/Leaf/UpdateNickName.jsp', `MemberID=${b.encoded}&NickName=비`);
  const change = async (m, name) => (await post('Bright/Leaf/UpdateNickNameChange.jsp', `MemberID=${m.encoded}&NickName=${name}`)).json;

  assert.equal((await change(a, '비')).result, -100);
  assert.equal((await change(a, 'bad name')).result, -400);
  assert.equal(await coinOf(post, a), 15, 'a refusal costs nothing');
  assert.deepEqual(await change(a, '새이름'), { result: 1, Coin: 5, NickName: '새이름' });
  assert.equal((await change(a, '또바꿈')).result, -200);
  assert.equal((await post('Bright/Leaf/MemberInfo.jsp', `MemberID=${a.encoded}`)).json.NickName, '새이름');
  assert.equal((await change(b, '에이')).result, 1, 'the old name is free again');
});

test('the server refuses what the client refuses, staff names and invisible characters included', async (t) => {
  const { post, newMember } = await startTestStack(t, { settings: { startingCoins: 100 } });
  const [a, b] = [await newMember(), await newMember()];
  const register = async (m, name) => (await post('Bright/Leaf/UpdateNickName.jsp', `MemberID=${m.encoded}&NickName=${name}`)).json;
  const change = async (m, name) => (await post('Bright/Leaf/UpdateNickNameChange.jsp', `MemberID=${m.encoded}&NickName=${name}`)).json;
  for (const name of ['운영자', '나는야운영자', 'GM', '운영진', 'xGM1', '운영자'.normalize('NFD'), '길\u200b동', '길\u3164동']) {
    assert.equal((await register(a, name)).result, -400, JSON.stringify(name));
  }
  assert.equal((await register(a, 'Gm12')).result, 1, 'a capital G with a small m passes');
  assert.equal((await change(a, '운영진')).result, -400);
  assert.equal(await coinOf(post, a), 100, 'a refused change costs nothing');
  // NFD in, NFC kept: the other spelling of a taken name is taken.
  assert.deepEqual(await change(a, '새이름'.normalize('NFD')), { result: 1, Coin: 90, NickName: '새이름' });
  assert.equal((await register(b, '새이름')).result, -100);
});

test('offer credits take a positive Base64 amount up to the limit', async (t) => {
  const { post, newMember } = await startTestStack(t, { settings: { offerCreditMax: 1000 } });
  const member = await newMember();
  const credit = async (coinField) => (await post('Bright/Leaf/UpdateCoin.jsp', `MemberID=${member.encoded}&Coin=${coinField}`)).json;
  assert.deepEqual(await credit(b64('300')), { result: 1, Coin: 400 });
  assert.deepEqual(await credit(b64('1000')), { result: 1, Coin: 1400 });
  for (const amount of ['0', '-5', '1001', '99999999999', '1e3', '+5', ' 5', '05', '5.0', '', 'abc']) {
    assert.equal((await credit(b64(amount))).result, -400, amount);
  }
  assert.equal((await credit('300')).result, -400, 'the amount must be Base64');
  assert.equal(await coinOf(post, member), 1400);
});

test('in-app credits map coin_pack_1 .. coin_pack_5 to coins and refuse other ids', async (t) => {
  const { post, newMember, stack } = await startTestStack(t);
  const member = await newMember();
  let balance = 100;
  for (let pack = 1; pack <= 5; pack++) {
    const coins = stack.settings.coinPacks[`coin_pack_${pack}`];
    balance += coins;
    assert.equal((await post('Store/Purchase.jsp', `MemberID=${member.encoded}&ProductId=${b64(`coin_pack_${pack}`)}`)).json.result, 1);
    const reply = (await post('Bright/Leaf/UpdateCoinInApp.jsp', `MemberID=${member.encoded}&ProductId=${b64(`coin_pack_${pack}`)}`)).json;
    assert.deepEqual(reply, { result: 1, Coin: balance, InAppCoin: coins });
  }
  for (const id of ['coin_pack_6', 'coin_pack_0', 'COIN_PACK_1', '__proto__', 'constructor', 'toString', '']) {
    for (const path of ['Store/Purchase.jsp', 'Bright/Leaf/UpdateCoinInApp.jsp']) {
      const reply = (await post(path, `MemberID=${member.encoded}&ProductId=${b64(id)}`)).json;
      assert.equal(reply.result, -400, `${path} ${id}`);
    }
  }
  assert.equal(await coinOf(post, member), balance);
});

test('a purchase is credited once: each report redeems one paid order of its member and product', async (t) => {
  const { post, newMember, stack } = await startTestStack(t);
  const [buyer, other] = [await newMember(), await newMember()];
  const pack = (m, id) => `MemberID=${m.encoded}&ProductId=${b64(id)}`;
  const report = async (m, id) => (await post('Bright/Leaf/UpdateCoinInApp.jsp', pack(m, id))).json;

  assert.equal((await report(buyer, 'coin_pack_1')).result, -400, 'nothing was paid');
  await post('Store/Purchase.jsp', pack(buyer, 'coin_pack_1'));
  await post('Store/Purchase.jsp', pack(buyer, 'coin_pack_1'));
  // Two purchases in quick succession are two credits; a third report of them is none.
  const replies = await Promise.all([report(buyer, 'coin_pack_1'), report(buyer, 'coin_pack_1'), report(buyer, 'coin_pack_1')]);
  assert.deepEqual(replies.map((r) => r.result).sort(), [-400, 1, 1]);
  // Another member's report or another pack does not redeem the order.
  await post('Store/Purchase.jsp', pack(buyer, 'coin_pack_2'));
  assert.equal((await report(other, 'coin_pack_2')).result, -400);
  assert.equal((await report(buyer, 'coin_pack_3')).result, -400);
  assert.equal(await coinOf(post, buyer), 100 + 2 * stack.settings.coinPacks.coin_pack_1);
  assert.equal((await report(buyer, 'coin_pack_2')).Coin, 100 + 2 * stack.settings.coinPacks.coin_pack_1 + stack.settings.coinPacks.coin_pack_2);
});

test('a purchase that cannot be credited stays paid for a later report', async (t) => {
  const { post, newMember, stack } = await startTestStack(t, { settings: { startingCoins: INT32_MAX - 50 } });
  const member = await newMember();
  const body = `MemberID=${member.encoded}&ProductId=${b64('coin_pack_1')}`;
  await post('Store/Purchase.jsp', body);
  assert.equal((await post('Bright/Leaf/UpdateCoinInApp.jsp', body)).json.result, -400, 'the balance is full');
  stack.services.members.spendCoins(member.id, 1000, 'test');
  assert.equal((await post('Bright/Leaf/UpdateCoinInApp.jsp', body)).json.result, 1, 'the order was kept');
});

test('a balance never grows past what the client can read as an int', async (t) => {
  const { post, newMember, stack } = await startTestStack(t, { settings: { startingCoins: INT32_MAX - 50 } });
  const member = await newMember();
  const reply = (await post('Bright/Leaf/UpdateCoin.jsp', `MemberID=${member.encoded}&Coin=${b64('100')}`)).json;
  assert.equal(reply.result, -400);
  assert.equal(stack.services.members.findById(member.id).coin, INT32_MAX - 50);
  assert.equal((await post('Bright/Leaf/UpdateCoin.jsp', `MemberID=${member.encoded}&Coin=${b64('50')}`)).json.Coin, INT32_MAX);
});

test('concurrent spending never takes a balance below zero', async (t) => {
  const { post, newMember, stack } = await startTestStack(t, { settings: { startingCoins: 95 } });
  const member = await newMember();
  // 20 hints over HTTP and 20 realtime answer views at once against 95 coins: 9 can be paid.
  const replies = await Promise.all([
    ...Array.from({ length: 20 }, () => post('Bright/Leaf/UpdateShowAnswer.jsp', `MemberID=${member.encoded}&Type=0`).then((r) => r.json.result === 1)),
    ...Array.from({ length: 20 }, () => Promise.resolve().then(() => stack.services.members.spendCoins(member.id, 10).ok)),
  ]);
  assert.equal(replies.filter(Boolean).length, 9);
  assert.equal(stack.services.members.findById(member.id).coin, 5);
  assert.deepEqual(stack.services.members.spendCoins(member.id, 10), { ok: false, reason: 'short' });
  assert.deepEqual(stack.services.members.spendCoins('nobody', 10), { ok: false, reason: 'unknown' });
});

test('services for the realtime server read and change the same members', async (t) => {
  const { post, newMember, stack } = await startTestStack(t);
  const member = await newMember('??>player');
  const { services } = stack;
  assert.equal(services.decodeMemberId(member.encoded), '??>player');
  assert.equal(services.decodeMemberId('%%%'), null);
  assert.equal(services.members.addScore(member.id, 3), 3);
  assert.equal(services.members.addScore(member.id, -10), 0, 'a score does not go negative');
  assert.equal(services.members.addScore(member.id, 2147483647), 2147483647);
  assert.equal(services.members.addScore(member.id, 1), 2147483647, 'nor past what the client reads');
  assert.equal(services.members.addScore(member.id, -2147483647), 0);
  assert.equal(services.members.addScore('nobody', 1), null);
  // Several points in one transaction; one id twice gets two, an unknown id none.
  services.members.addScores([member.id, 'nobody', member.id]);
  assert.equal(services.members.findById(member.id).score, 2);
  services.members.addScore(member.id, -2);
  assert.deepEqual(services.members.spendCoins(member.id, 30), { ok: true, coin: 70 });
  const info = (await post('Bright/Leaf/MemberInfo.jsp', `MemberID=${member.encoded}`)).json;
  assert.deepEqual(info, { result: 1, NickName: '', Coin: 70, CurStage: 1, Score: 0 });
  assert.throws(() => services.members.spendCoins(member.id, 0), TypeError);
  assert.ok(Object.isFrozen(services.catalogue[0]) && Object.isFrozen(services.catalogue[0].tiles));
});
