// Reading the fields of a request, refusing what is missing or broken.
import { decodeBase64Text } from '../base64.js';
import { Refusal } from '../http/reply.js';
import { Result } from '../results.js';
import { decodeMemberId } from '../services.js';

export function rawField(fields, name) {
  const value = fields.get(name);
  if (value === undefined) throw new Refusal(Result.BAD_REQUEST, `missing field "${name}"`);
  return value;
}

export function base64Field(fields, name) {
  const value = decodeBase64Text(rawField(fields, name));
  if (value === null) throw new Refusal(Result.BAD_REQUEST, `field "${name}" is not valid Base64 text`);
  return value;
}

/** A whole number written in decimal, without sign, spaces or leading zeros. */
export function decimalOf(text, name) {
  if (!/^(0|[1-9][0-9]{0,15})$/.test(text)) throw new Refusal(Result.BAD_REQUEST, `field "${name}" is not a whole number`);
  return Number(text);
}

export function memberIdField(fields) {
  const id = decodeMemberId(rawField(fields, 'MemberID'));
  if (id === null) throw new Refusal(Result.BAD_REQUEST, 'field "MemberID" is not a usable Base64 member id');
  return id;
}

/** The member named by "MemberID"; members come into being only through MemberInfo.jsp. */
export function existingMember(members, fields) {
  const member = members.findById(memberIdField(fields));
  if (!member) throw new Refusal(Result.UNKNOWN_MEMBER, 'unknown member');
  return member;
}
