// The house offerwall: the maker's other apps pay coins for a first install,
// once per member and app. One path serves three modes; every value arrives in
// Base64.
import { Refusal } from '../http/reply.js';
import { Result } from '../results.js';
import { base64Field, decimalOf, existingMember } from './fields.js';

export const Mode = Object.freeze({ LIST: 5491, CHECK: 5492, CREDIT: 5493 });

export function offerwallRoutes({ settings, members, promotions, offerClaims, pictureUrl }) {
  const ownTable = () => settings.info.MemberTable;
  const findOffer = (imt) => promotions.offers(pictureUrl).find((offer) => offer.MemberTable === imt);

  function requireOwnTable(fields) {
    if (base64Field(fields, 'CurMemberTable') !== ownTable()) {
      throw new Refusal(Result.BAD_REQUEST, 'field "CurMemberTable" does not name this app\'s member table');
    }
  }

  function offeredTable(fields) {
    const imt = base64Field(fields, 'IMT');
    if (!findOffer(imt)) throw new Refusal(Result.BAD_REQUEST, 'no such offer', { IMT: imt });
    return imt;
  }

  // Offers already paid are left out: the list shows only what can still be earned.
  function list(member) {
    const states = offerClaims.statesOf(member.memberId);
    const ListArray = promotions
      .offers(pictureUrl)
      .filter((offer) => offer.MemberTable !== ownTable() && states.get(offer.MemberTable) !== 'credited')
      .map((offer) => ({ ...offer, Type: states.get(offer.MemberTable) === 'checked' ? 2 : 0 }));
    return { result: Result.OK, ListArray };
  }

  function check(member, fields) {
    const imt = offeredTable(fields);
    if (offerClaims.stateOf(member.memberId, imt) === 'credited') {
      return { result: Result.NOT_FIRST_TIME, IMT: imt, message: 'not a first-time user of that app' };
    }
    offerClaims.markChecked(member.memberId, imt);
    return { result: Result.OK, IMT: imt };
  }

  function credit(member, fields) {
    // The amount the client sends is the price it was told; the server pays its own price.
    decimalOf(base64Field(fields, 'Coin'), 'Coin');
    const imt = offeredTable(fields);
    const outcome = offerClaims.credit(member.memberId, imt, settings.info.KDOfferwallPrice);
    if (outcome.reason === 'credited') return { result: Result.NOT_FIRST_TIME, IMT: imt, message: 'this offer was paid already' };
    if (outcome.reason === 'unchecked') throw new Refusal(Result.BAD_REQUEST, 'the offer has not passed its first-install check', { IMT: imt });
    if (outcome.reason === 'full') throw new Refusal(Result.BAD_REQUEST, 'the balance cannot grow any further', { IMT: imt });
    return { result: Result.OK, Coin: outcome.coin, IMT: imt };
  }

  return {
    'KiteDawn/KDOfferwall.jsp': (fields) => {
      const member = existingMember(members, fields);
      requireOwnTable(fields);
      const mode = decimalOf(base64Field(fields, 'Type'), 'Type');
      if (mode === Mode.LIST) return list(member);
      if (mode === Mode.CHECK) return check(member, fields);
      if (mode === Mode.CREDIT) return credit(member, fields);
      throw new Refusal(Result.BAD_REQUEST, 'unknown offerwall mode');
    },

    // 1: the member has not yet earned the install of the app with this member
    // table; -1: it has (for this app's own table: the member exists already).
    'KiteDawn/KDOfferwallFirstDownCheck.jsp': (fields) => {
      const member = existingMember(members, fields);
      const table = base64Field(fields, 'Table');
      if (table === ownTable()) return { result: Result.NOT_FIRST_DOWNLOAD };
      if (!findOffer(table)) throw new Refusal(Result.BAD_REQUEST, 'no such member table');
      const first = offerClaims.stateOf(member.memberId, table) !== 'credited';
      return { result: first ? Result.OK : Result.NOT_FIRST_DOWNLOAD };
    },
  };
}
