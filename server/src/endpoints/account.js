// The six account calls. The client sends what happened (a stage cleared, a
// hint bought, a pack paid for); the server decides the new values and sends
// them back.
import { Refusal } from '../http/reply.js';
import { checkNickname } from '../nickname.js';
import { Result } from '../results.js';
import { base64Field, decimalOf, existingMember, rawField } from './fields.js';

const SHOW_ANSWER_TYPES = { 0: 'hint', 1: 'answer' };

function creditOrRefuse(outcome) {
  if (outcome.ok) return outcome.coin;
  if (outcome.reason === 'full') throw new Refusal(Result.BAD_REQUEST, 'the balance cannot grow any further');
  throw new Refusal(Result.UNKNOWN_MEMBER, 'unknown member');
}

// The nickname in NFC: one name is one member, however its syllables were spelt.
function validNickname(fields) {
  const { nickname, problem } = checkNickname(rawField(fields, 'NickName'));
  if (problem) throw new Refusal(Result.BAD_REQUEST, problem);
  return nickname;
}

export function accountRoutes({ settings, members, catalogue, storeOrders }) {
  const ok = (body = {}) => ({ result: 1, ...body });

  return {
    'Bright/Leaf/UpdateCurStage.jsp': (fields) => {
      const member = existingMember(members, fields);
      return ok({ CurStage: members.advanceStage(member.memberId, catalogue.stageCount).curStage });
    },

    'Bright/Leaf/UpdateShowAnswer.jsp': (fields) => {
      const member = existingMember(members, fields);
      const type = rawField(fields, 'Type');
      if (!Object.hasOwn(SHOW_ANSWER_TYPES, type)) {
        throw new Refusal(Result.BAD_REQUEST, 'field "Type" must be 0 (hint) or 1 (answer)');
      }
      const kind = SHOW_ANSWER_TYPES[type];
      const price = settings.prices[kind];
      if (price === 0) return ok({ Coin: member.coin });
      const spent = members.spendCoins(member.memberId, price, kind);
      if (!spent.ok) throw new Refusal(Result.TAKEN_OR_SHORT, 'not enough coins');
      return ok({ Coin: spent.coin });
    },

    'Bright/Leaf/UpdateNickName.jsp': (fields) => {
      const member = existingMember(members, fields);
      const outcome = members.registerNickname(member.memberId, validNickname(fields));
      if (outcome.reason === 'taken') throw new Refusal(Result.TAKEN_OR_SHORT, 'nickname already in use');
      if (outcome.reason === 'registered') throw new Refusal(Result.BAD_REQUEST, 'a nickname is registered already; change it instead');
      return ok({ NickName: outcome.nickname });
    },

    'Bright/Leaf/UpdateNickNameChange.jsp': (fields) => {
      const member = existingMember(members, fields);
      const outcome = members.changeNickname(member.memberId, validNickname(fields), settings.prices.nicknameChange);
      if (outcome.reason === 'taken') throw new Refusal(Result.TAKEN_OR_SHORT, 'nickname already in use');
      if (outcome.reason === 'short') throw new Refusal(Result.SHORT_FOR_CHANGE, 'not enough coins');
      return ok({ Coin: outcome.coin, NickName: outcome.nickname });
    },

    'Bright/Leaf/UpdateCoin.jsp': (fields) => {
      const member = existingMember(members, fields);
      const amount = decimalOf(base64Field(fields, 'Coin'), 'Coin');
      if (amount <= 0 || amount > settings.offerCreditMax) {
        throw new Refusal(Result.BAD_REQUEST, `an offer credit must lie between 1 and ${settings.offerCreditMax} coins`);
      }
      return ok({ Coin: creditOrRefuse(members.creditCoins(member.memberId, amount, 'offer')) });
    },

    // A purchase is credited once: the report redeems one paid order of the
    // store, in the credit's transaction.
    'Bright/Leaf/UpdateCoinInApp.jsp': (fields) => {
      const member = existingMember(members, fields);
      const productId = base64Field(fields, 'ProductId');
      if (!Object.hasOwn(settings.coinPacks, productId)) throw new Refusal(Result.BAD_REQUEST, 'unknown product id');
      const coins = settings.coinPacks[productId];
      const coin = members.transaction(() => {
        if (settings.store.ordersRequired && storeOrders.redeem(member.memberId, productId) === null) {
          throw new Refusal(Result.BAD_REQUEST, 'no paid order of that product is waiting to be credited');
        }
        return creditOrRefuse(members.creditCoins(member.memberId, coins, `in-app ${productId}`));
      });
      return ok({ Coin: coin, InAppCoin: coins });
    },
  };
}
