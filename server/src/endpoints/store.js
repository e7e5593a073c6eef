// The sandbox's store: where the host, in the store's place, records that a
// player paid for a coin pack. The game's own purchase report then redeems
// that order (account.js). Values arrive in Base64, as every other call's.
import { Refusal } from '../http/reply.js';
import { Result } from '../results.js';
import { base64Field, existingMember } from './fields.js';

export function storeRoutes({ settings, members, storeOrders }) {
  return {
    'Store/Purchase.jsp': (fields) => {
      const member = existingMember(members, fields);
      const productId = base64Field(fields, 'ProductId');
      if (!Object.hasOwn(settings.coinPacks, productId)) throw new Refusal(Result.BAD_REQUEST, 'unknown product id');
      return { result: Result.OK, OrderId: storeOrders.place(member.memberId, productId) };
    },
  };
}
