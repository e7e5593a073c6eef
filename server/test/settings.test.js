// The settings file a tester edits, laid over the defaults.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { loadSettings, mergeSettings, validateSettings } from '../src/settings.js';

test('a settings file changes only the keys it names; "realtime" is taken whole', () => {
  const defaults = loadSettings();
  const merged = mergeSettings(defaults, { info: { IsHomeServerON: 1 }, coinPacks: { coin_pack_1: 5 }, realtime: { bots: { enabled: false } } });
  assert.equal(merged.info.IsHomeServerON, 1);
  assert.equal(merged.info.MemberTable, defaults.info.MemberTable);
  assert.equal(merged.coinPacks.coin_pack_1, 5);
  assert.equal(merged.coinPacks.coin_pack_5, defaults.coinPacks.coin_pack_5);
  assert.deepEqual(merged.realtime, { bots: { enabled: false } });
  assert.equal(mergeSettings({ realtime: { a: 1, b: 2 } }, { realtime: { a: 3 } }).realtime.b, undefined);
  validateSettings(merged);
});

test('settings the client could not read are refused at start-up', () => {
  const defaults = loadSettings();
  const broken = [
    { startingCoins: -1 },
    { startingCoins: 1.5 },
    { info: { Ad_Full_Show_Num: '3' } },
    { info: { App_Version: 2 ** 31 } },
    { info: { MemberTable: 7 } },
    { start: { NoticeText: null } },
    { prices: { hint: -10 } },
    { coinPacks: { coin_pack_1: 0 } },
    { offerCreditMax: 0 },
    { packageName: '' },
    { publicUrl: 'http://example.test' },
    { realtime: [] },
  ];
  for (const override of broken) {
    assert.throws(() => validateSettings(mergeSettings(defaults, override)), /settings/, JSON.stringify(override));
  }
  assert.doesNotThrow(() => validateSettings(mergeSettings(defaults, { info: { Ad_Full_Show_Num: -1 }, publicUrl: 'http://10.0.2.2:8080/' })));
});
