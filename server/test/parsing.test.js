// The pieces that read outside input: form bodies, Base64 values, nicknames.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { decodeBase64Text } from '../src/base64.js';
import { parseForm } from '../src/form.js';
import { nicknameProblem } from '../src/nickname.js';
import { decodeMemberId } from '../src/services.js';

test('form bodies are split at "&" and at the first "=", with nothing decoded', () => {
  const cases = [
    ['', {}],
    ['MemberID=Pz8+Pz8/&Type=1', { MemberID: 'Pz8+Pz8/', Type: '1' }],
    ['Coin=MzAw', { Coin: 'MzAw' }],
    ['PackageName=YWI=', { PackageName: 'YWI=' }],
    ['A=x=y==', { A: 'x=y==' }],
    ['A=', { A: '' }],
    ['NickName=a+b%20c', { NickName: 'a+b%20c' }],
    ['NickName=홍길동', { NickName: '홍길동' }],
  ];
  for (const [body, expected] of cases) {
    const parsed = parseForm(Buffer.from(body, 'utf8'));
    assert.ok(parsed.ok, body);
    assert.deepEqual(Object.fromEntries(parsed.fields), expected, body);
  }
});

test('malformed form bodies are refused', () => {
  for (const body of ['A', 'A=1&', '&A=1', '=1', 'A=1&&B=2', 'A=1&A=2']) {
    assert.equal(parseForm(Buffer.from(body)).ok, false, body);
  }
  assert.equal(parseForm(Buffer.from([0x41, 0x3d, 0xed, 0xa0, 0x80])).ok, false, 'a UTF-16 surrogate is not UTF-8');
  assert.equal(parseForm(Buffer.from([0x41, 0x3d, 0xea, 0xb0])).ok, false, 'a cut syllable');
});

test('Base64 values must be canonical and decode to UTF-8 text', () => {
  const good = [['YWJj', 'abc'], ['YWI=', 'ab'], ['YQ==', 'a'], ['', ''], ['Pz8+', '??>'], ['Pz8/', '???'], [Buffer.from('홍').toString('base64'), '홍']];
  for (const [text, expected] of good) assert.equal(decodeBase64Text(text), expected, text);
  // missing padding, a blank, URL-safe letters, a stray "=", unused bits set, a NUL byte, not UTF-8
  for (const text of ['YWI', 'YW Jj', 'Pz8-', 'Pz8_', 'YQ=', 'Y===', 'YR==', 'YWJj\n', 'AA==', '/w==']) {
    assert.equal(decodeBase64Text(text), null, JSON.stringify(text));
  }
});

test('a member id is non-empty Base64 text of bounded length', () => {
  assert.equal(decodeMemberId(Buffer.from('device-1').toString('base64')), 'device-1');
  assert.equal(decodeMemberId(''), null);
  assert.equal(decodeMemberId('!!!!'), null);
  assert.equal(decodeMemberId(Buffer.from('x'.repeat(257)).toString('base64')), null);
});

test('nicknames follow the registration rules', () => {
  for (const name of ['홍길동', 'abc123', 'Z', '가나다라마바사', '한글a1', 'ÄÖ']) assert.equal(nicknameProblem(name), null, name);
  for (const name of ['', '가나다라마바사아', 'abcdefgh', '홍 길동', 'a\tb', 'a_b', 'a-b', 'a+b', 'a=b', "a'b", 'a\nb', 'a\u0001']) {
    assert.notEqual(nicknameProblem(name), null, JSON.stringify(name));
  }
});
