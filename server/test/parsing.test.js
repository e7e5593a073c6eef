// The pieces that read outside input: form bodies, Base64 values, nicknames.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { decodeBase64Text } from '../src/base64.js';
import { parseForm } from '../src/form.js';
import { checkNickname, FORBIDDEN_WORDS_FILE, loadForbiddenWords, nicknameProblem } from '../src/nickname.js';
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

test("the forbidden words are the client's list, read in its order byte for byte", () => {
  assert.ok(FORBIDDEN_WORDS_FILE.pathname.endsWith('/Classes/start/nickname_forbidden_words.txt'));
  const words = loadForbiddenWords();
  assert.equal(words.length, 487);
  const spots = { 1: '10새', 43: ' 갈보', 148: '똘아이', 149: '똘아이', 156: '띠발', 474: '띠발', 479: ' 메갈', 483: '운영자', 486: 'gm', 487: 'GM' };
  for (const [position, word] of Object.entries(spots)) assert.equal(words[position - 1], word, position);
  const leading = words.flatMap((w, i) => (w.startsWith(' ') ? [i + 1] : []));
  assert.deepEqual(leading, [43, 74, 84, 139, 162, 172, 270, 282, 295, 318, 405, 479]);
});

test('nicknames with a forbidden word or an invisible character are refused', () => {
  for (const name of ['운영자', '나는야운영자', '운영진', 'GM', 'GM99', 'aGMb', 'gm', '개새끼', 'ㅆㅣ']) {
    assert.match(nicknameProblem(name) ?? '', /forbidden/, name);
  }
  for (const name of ['Gm', 'gM1', '운영', '나는야', 'ㅅㅂ']) assert.equal(nicknameProblem(name), null, name);
  const invisible = {
    'zero-width space': '\u200b', 'zero-width joiner': '\u200d', 'word joiner': '\u2060', 'Hangul filler': '\u3164',
    'choseong filler': '\u115f', 'jungseong filler': '\u1160', 'halfwidth filler': '\uffa0', 'no-break space': '\u00a0',
    'ideographic space': '\u3000', 'line separator': '\u2028', 'paragraph separator': '\u2029',
    'right-to-left override': '\u202e', 'left-to-right mark': '\u200e', 'byte-order mark': '\ufeff',
    'noncharacter FFFE': '\ufffe', 'noncharacter FDD0': '\ufdd0', 'plane-1 noncharacter': '\u{1fffe}',
    'private use': '\ue000', 'variation selector': '\ufe0f', 'soft hyphen': '\u00ad', 'braille blank': '\u2800',
    'next line': '\u0085', 'unassigned': '\u0378', 'tag character': '\u{e0041}',
  };
  for (const [what, ch] of Object.entries(invisible)) {
    assert.notEqual(nicknameProblem(`길${ch}동`), null, what);
  }
});

test('a nickname is checked and kept in NFC', () => {
  assert.deepEqual(checkNickname('\u1100\u1175\u11af\u1103\u1169\u11bc'), { nickname: '길동', problem: null });
  assert.equal(checkNickname('운영자'.normalize('NFD')).problem, 'nickname contains a forbidden word');
  assert.equal(Array.from(checkNickname('가나다라마바사'.normalize('NFD')).nickname).length, 7, 'counted after composing');
});

test('nicknames follow the registration rules', () => {
  for (const name of ['홍길동', 'abc123', 'Z', '가나다라마바사', '한글a1', 'ÄÖ']) assert.equal(nicknameProblem(name), null, name);
  for (const name of ['', '가나다라마바사아', 'abcdefgh', '홍 길동', 'a\tb', 'a_b', 'a-b', 'a+b', 'a=b', "a'b", 'a\nb', 'a\u0001']) {
    assert.notEqual(nicknameProblem(name), null, JSON.stringify(name));
  }
});
