// The house offerwall: an offer pays once per member and app, after its first-install check.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { b64, startTestStack } from './helpers.js';

const OWN_TABLE = 'BL_QUIZ_MEMBER';

async function offerwall(t, options) {
  const env = await startTestStack(t, options);
  const member = await env.newMember();
  const call = async (fields, who = member) => {
    const body = [['MemberID', who.encoded], ['CurMemberTable', b64(OWN_TABLE)], ...Object.entries(fields).map(([k, v]) => [k, b64(String(v))])]
      .map(([k, v]) => `${k}=${v}`)
      .join('&');
    return (await env.post('KiteDawn/KDOfferwall.jsp', body)).json;
  };
  return { ...env, member, call };
}

test('list, check, credit: the offer moves from type 0 to 2 and is paid once', async (t) => {
  const { call, url } = await offerwall(t);
  const listed = await call({ Type: 5491 });
  assert.equal(listed.result, 1);
  assert.ok(listed.ListArray.length >= 2);
  for (const offer of listed.ListArray) {
    assert.deepEqual(Object.keys(offer).sort(), ['Content', 'IconUrl', 'MemberTable', 'Num', 'PackageName', 'Title', 'Type']);
    assert.equal(offer.Type, 0);
    assert.ok(offer.IconUrl.startsWith(url('images/')));
  }
  const imt = listed.ListArray[0].MemberTable;

  assert.equal((await call({ Coin: 300, IMT: imt, Type: 5493 })).result, -400, 'no credit before the check');
  assert.deepEqual(await call({ IMT: imt, Type: 5492 }), { result: 1, IMT: imt });
  assert.equal((await call({ Type: 5491 })).ListArray.find((o) => o.MemberTable === imt).Type, 2);

  // The server pays its own price, whatever amount the client sends.
  assert.deepEqual(await call({ Coin: 99999, IMT: imt, Type: 5493 }), { result: 1, Coin: 400, IMT: imt });
  assert.equal((await call({ Coin: 300, IMT: imt, Type: 5493 })).result, -300, 'paid already');
  const check = await call({ IMT: imt, Type: 5492 });
  assert.equal(check.result, -300);
  assert.equal(check.IMT, imt, 'the client removes the offer named by IMT');
  assert.ok(!(await call({ Type: 5491 })).ListArray.some((o) => o.MemberTable === imt), 'a paid offer is no longer listed');
});

test('offers are kept apart per member', async (t) => {
  const { call, newMember } = await offerwall(t);
  const other = await newMember();
  const imt = (await call({ Type: 5491 })).ListArray[0].MemberTable;
  await call({ IMT: imt, Type: 5492 });
  await call({ Coin: 300, IMT: imt, Type: 5493 });
  assert.equal((await call({ Type: 5491 }, other)).ListArray.find((o) => o.MemberTable === imt).Type, 0);
  assert.equal((await call({ IMT: imt, Type: 5492 }, other)).result, 1);
});

test('the offerwall refuses bad requests with codes other than 1', async (t) => {
  const { call, post, member } = await offerwall(t);
  const imt = (await call({ Type: 5491 })).ListArray[0].MemberTable;
  for (const fields of [{ Type: 5490 }, { Type: 'list' }, { IMT: 'NO_SUCH_TABLE', Type: 5492 }, { Type: 5492 }, { IMT: imt, Type: 5493 }, {}]) {
    assert.equal((await call(fields)).result, -400, JSON.stringify(fields));
  }
  const foreignTable = `MemberID=${member.encoded}&CurMemberTable=${b64('OTHER_APP')}&Type=${b64('5491')}`;
  assert.equal((await post('KiteDawn/KDOfferwall.jsp', foreignTable)).json.result, -400);
  const rawMode = `MemberID=${member.encoded}&CurMemberTable=${b64(OWN_TABLE)}&Type=5491`;
  assert.equal((await post('KiteDawn/KDOfferwall.jsp', rawMode)).json.result, -400, 'every value is Base64');
});

test('the house price of the settings is what a credit pays', async (t) => {
  const { call } = await offerwall(t, { settings: { info: { KDOfferwallPrice: 50 } } });
  const imt = (await call({ Type: 5491 })).ListArray[1].MemberTable;
  await call({ IMT: imt, Type: 5492 });
  assert.equal((await call({ Coin: 50, IMT: imt, Type: 5493 })).Coin, 150);
});

test('the first-download check answers 1 before an offer was paid and -1 after', async (t) => {
  const { call, post, member } = await offerwall(t);
  const imt = (await call({ Type: 5491 })).ListArray[0].MemberTable;
  const firstDown = async (table, who = member.encoded) =>
    (await post('KiteDawn/KDOfferwallFirstDownCheck.jsp', `MemberID=${who}&Table=${b64(table)}`)).json.result;
  assert.equal(await firstDown(imt), 1);
  await call({ IMT: imt, Type: 5492 });
  assert.equal(await firstDown(imt), 1, 'checked but not yet paid');
  await call({ Coin: 300, IMT: imt, Type: 5493 });
  assert.equal(await firstDown(imt), -1);
  assert.equal(await firstDown(OWN_TABLE), -1, 'a member of this app is not new to it');
  assert.equal(await firstDown('NO_SUCH_TABLE'), -400);
  assert.equal(await firstDown(imt, b64('nobody')), -404);
});
