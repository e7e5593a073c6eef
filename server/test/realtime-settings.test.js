import { test } from 'node:test';
import assert from 'node:assert/strict';
import { resolveSettings, DEFAULT_SETTINGS } from '../src/realtime/settings.js';

test('settings: given keys override the defaults; wrong types and ranges keep them', () => {
  const cases = [
    [undefined, {}],
    ['not an object', {}],
    [{ matchWaitSeconds: 0.5, bots: { enabled: true } }, { matchWaitSeconds: 0.5, botsEnabled: true }],
    [{ matchWaitSeconds: -1, answerViewCost: 0, bots: { enabled: 'yes', accuracy: 1.5 } }, {}],
    [{ answerViewCost: 12.7, bots: { nicknames: ['', 3, '봇'] } }, { answerViewCost: 12, nicknames: ['봇'] }],
    [{ bots: { nicknames: [], greetings: 'ㅋ' } }, {}],
    // A range given the wrong way round is still a range.
    [{ bots: { answerDelayMinSeconds: 9, answerDelayMaxSeconds: 2 } }, { delays: [2, 9] }],
  ];
  const d = DEFAULT_SETTINGS;
  for (const [given, expected] of cases) {
    const s = resolveSettings(given);
    const label = JSON.stringify(given);
    assert.equal(s.matchWaitSeconds, expected.matchWaitSeconds ?? d.matchWaitSeconds, label);
    assert.equal(s.answerViewCost, expected.answerViewCost ?? d.answerViewCost, label);
    assert.equal(s.bots.enabled, expected.botsEnabled ?? false, label);
    assert.equal(s.bots.accuracy, d.bots.accuracy, label);
    assert.deepEqual(s.bots.nicknames, expected.nicknames ?? d.bots.nicknames, label);
    assert.deepEqual(s.bots.greetings, d.bots.greetings, label);
    assert.deepEqual(
      [s.bots.answerDelayMinSeconds, s.bots.answerDelayMaxSeconds],
      expected.delays ?? [d.bots.answerDelayMinSeconds, d.bots.answerDelayMaxSeconds],
      label,
    );
  }
});
