// The Lua scripts of the shared state. Each runs as one atomic step in Redis, so that two
// processes never both hold a nickname, form a match with the same player, open two invitations
// to one friend or give one question two winners. Keys are built from the prefix in ARGV[1]; the
// state lives on one Redis server (or one primary), not across a Redis Cluster's slots.

// Ending invitations: the pair of keys "invfrom:<inviter>" ("<token>\n<friend>") and
// "invto:<friend>" ("<inviter>") always goes together.
const INVITATION_HELPERS = `
local function dropFrom(P, inviter)
  local v = redis.call('GET', P .. 'invfrom:' .. inviter)
  if not v then return nil end
  local friend = string.match(v, '\\n(.*)$')
  redis.call('DEL', P .. 'invfrom:' .. inviter)
  if redis.call('GET', P .. 'invto:' .. friend) == inviter then redis.call('DEL', P .. 'invto:' .. friend) end
  return friend
end
local function dropTo(P, friend)
  local inviter = redis.call('GET', P .. 'invto:' .. friend)
  if not inviter then return nil end
  dropFrom(P, inviter)
  redis.call('DEL', P .. 'invto:' .. friend)
  return inviter
end
local function pending(P, inviter, friend)
  if redis.call('GET', P .. 'invto:' .. friend) ~= inviter then return false end
  local v = redis.call('GET', P .. 'invfrom:' .. inviter)
  return v ~= false and string.sub(v, -(#friend + 1)) == '\\n' .. friend
end
local function nowSeconds()
  local t = redis.call('TIME')
  return tonumber(t[1]) + tonumber(t[2]) / 1e6
end
`;

const script = (body) => INVITATION_HELPERS + body;

export const SCRIPTS = {
  // ARGV: prefix, nickname, sid, process, memberId, score. A nickname is held by one connection:
  // → 1 when this connection holds it now, 0 when another one does.
  claimPlayer: script(`
local P, nick, sid = ARGV[1], ARGV[2], ARGV[3]
local key = P .. 'player:' .. nick
local holder = redis.call('HGET', key, 'sid')
if holder and holder ~= sid then return 0 end
redis.call('HSET', key, 'sid', sid, 'proc', ARGV[4], 'memberId', ARGV[5], 'score', ARGV[6])
if not holder then redis.call('HSET', key, 'match', '') end
redis.call('SADD', P .. 'procplayers:' .. ARGV[4], nick)
return 1`),

  // ARGV: prefix, nickname, sid. Gives the nickname up; → the record's match id, or false when
  // this connection did not hold it.
  releasePlayer: script(`
local P, nick, sid = ARGV[1], ARGV[2], ARGV[3]
local key = P .. 'player:' .. nick
if redis.call('HGET', key, 'sid') ~= sid then return false end
local match = redis.call('HGET', key, 'match')
local proc = redis.call('HGET', key, 'proc')
redis.call('DEL', key)
redis.call('SREM', P .. 'procplayers:' .. proc, nick)
return match or ''`),

  // ARGV: prefix, nickname, match id. The player is out of that match (and of no other).
  clearPlayerMatch: script(`
local key = ARGV[1] .. 'player:' .. ARGV[2]
if redis.call('HGET', key, 'match') == ARGV[3] then redis.call('HSET', key, 'match', '') end
return 1`),

  // ARGV: prefix, nickname, sid. → the lobby's count after the entry, 0 when not the holder.
  enterLobby: script(`
local P, nick, sid = ARGV[1], ARGV[2], ARGV[3]
if redis.call('HGET', P .. 'player:' .. nick, 'sid') ~= sid then return 0 end
if not redis.call('ZSCORE', P .. 'lobby', nick) then
  redis.call('ZADD', P .. 'lobby', redis.call('INCR', P .. 'lobbyseq'), nick)
end
return redis.call('ZCARD', P .. 'lobby')`),

  // ARGV: prefix, nickname. → the count after, or -1 when the player was not in the lobby.
  leaveLobby: script(`
local P, nick = ARGV[1], ARGV[2]
if redis.call('ZREM', P .. 'lobby', nick) == 0 then return -1 end
return redis.call('ZCARD', P .. 'lobby')`),

  // ARGV: prefix, nickname. Joins the queue at Redis's own clock; → 1 when queued now.
  enqueue: script(`
local P, nick = ARGV[1], ARGV[2]
if not redis.call('ZSCORE', P .. 'lobby', nick) then return 0 end
if not redis.call('ZSCORE', P .. 'queue', nick) then redis.call('ZADD', P .. 'queue', nowSeconds(), nick) end
return 1`),

  // ARGV: prefix, matchWaitSeconds, bots on (1/0), fillAfterSeconds, match size. Takes the
  // players of one match off the queue when one is due: → {'form', nicknames...}, or
  // {'wait', seconds until one may be due}, or {'idle'}.
  takeMatch: script(`
local P, wait, bots, fill, size = ARGV[1], tonumber(ARGV[2]), ARGV[3] == '1', tonumber(ARGV[4]), tonumber(ARGV[5])
-- Only the first of the queue count, however long it is: a storm of entries queues thousands.
local q = redis.call('ZRANGE', P .. 'queue', 0, size - 1, 'WITHSCORES')
local n = #q / 2
local now = nowSeconds()
local take = 0
if n >= size then
  take = size
elseif n >= 2 then
  local due = tonumber(q[4]) + wait
  if now < due then return {'wait', tostring(due - now)} end
  take = n
elseif n == 1 and bots then
  local due = tonumber(q[2]) + fill
  if now < due then return {'wait', tostring(due - now)} end
  take = 1
else
  return {'idle'}
end
local out = {'form'}
for i = 1, take do
  local nick = q[2 * i - 1]
  redis.call('ZREM', P .. 'queue', nick)
  table.insert(out, nick)
end
return out`),

  // ARGV: prefix, nickname, match id. Puts a player who is still connected and in no match into
  // the match: → {sid, memberId, score, process}, or false.
  joinMatch: script(`
local P, nick = ARGV[1], ARGV[2]
local key = P .. 'player:' .. nick
local r = redis.call('HMGET', key, 'sid', 'memberId', 'score', 'match', 'proc')
if not r[1] or r[4] ~= '' then return false end
redis.call('HSET', key, 'match', ARGV[3])
return {r[1], r[2], r[3], r[5]}`),

  // ARGV: prefix, match id, nickname. Takes the player out of the match: → {players JSON,
  // stage, humans left}, or false when it was not in it. The match goes once no person is left.
  leaveMatch: script(`
local P, id, nick = ARGV[1], ARGV[2], ARGV[3]
local key = P .. 'match:' .. id
local raw = redis.call('HGET', key, 'players')
if not raw then return false end
local kept, found, humans = {}, false, 0
for _, p in ipairs(cjson.decode(raw)) do
  if p.n == nick and not found then
    found = true
  else
    table.insert(kept, p)
    if p.b ~= 1 then humans = humans + 1 end
  end
end
if not found then return false end
local stage = redis.call('HGET', key, 'stage')
local encoded = #kept == 0 and '[]' or cjson.encode(kept)
if humans == 0 then
  local owner = redis.call('HGET', key, 'owner')
  redis.call('DEL', key)
  if owner then redis.call('SREM', P .. 'procmatches:' .. owner, id) end
else
  redis.call('HSET', key, 'players', encoded)
end
return {encoded, stage, humans}`),

  // ARGV: prefix, nickname, sid. → { match id, players, stage, owner } of the match this
  // connection's player is in, or nil.
  matchOfPlayer: script(`
local P, nick, sid = ARGV[1], ARGV[2], ARGV[3]
local held = redis.call('HMGET', P .. 'player:' .. nick, 'sid', 'match')
if held[1] ~= sid or not held[2] or held[2] == '' then return nil end
local m = redis.call('HMGET', P .. 'match:' .. held[2], 'players', 'stage', 'owner')
if not m[1] then return nil end
return { held[2], m[1], m[2], m[3] }`),

  // ARGV: prefix, match id, stage. The first right word for the current question moves the match
  // on: → the next stage, or 0 when somebody else was first.
  award: script(`
local key = ARGV[1] .. 'match:' .. ARGV[2]
if redis.call('HGET', key, 'stage') == ARGV[3] then return redis.call('HINCRBY', key, 'stage', 1) end
return 0`),

  // ARGV: prefix, inviter, friend, token. → the inviter's answer: fI, fIN, fIM, fII, or '' when
  // the inviter is not in the lobby.
  invite: script(`
local P, inviter, friend = ARGV[1], ARGV[2], ARGV[3]
if not redis.call('ZSCORE', P .. 'lobby', inviter) then return '' end
dropFrom(P, inviter)
redis.call('ZREM', P .. 'queue', inviter)
if friend == inviter or not redis.call('ZSCORE', P .. 'lobby', friend) then return 'fIN' end
if redis.call('ZSCORE', P .. 'queue', friend) or redis.call('EXISTS', P .. 'invfrom:' .. friend) == 1 then return 'fIM' end
if redis.call('EXISTS', P .. 'invto:' .. friend) == 1 then return 'fII' end
redis.call('SET', P .. 'invfrom:' .. inviter, ARGV[4] .. '\\n' .. friend)
redis.call('SET', P .. 'invto:' .. friend, inviter)
return 'fI'`),

  // ARGV: prefix, friend, inviter. → {'ok', inviter to tell "fIC" or ''}, {'fIWN'}, {'fIMC'},
  // or {''} when the friend is not in the lobby.
  accept: script(`
local P, friend, inviter = ARGV[1], ARGV[2], ARGV[3]
if not redis.call('ZSCORE', P .. 'lobby', friend) then return {''} end
local open = pending(P, inviter, friend)
if not redis.call('ZSCORE', P .. 'lobby', inviter) then
  if open then dropFrom(P, inviter) end
  return {'fIWN'}
end
if not open then return {'fIMC'} end
dropFrom(P, inviter)
dropFrom(P, friend)
local other = dropTo(P, inviter)
redis.call('ZREM', P .. 'queue', friend, inviter)
return {'ok', other or ''}`),

  // ARGV: prefix, friend, inviter. → 1 when the invitation was open and is declined now.
  decline: script(`
local P, friend, inviter = ARGV[1], ARGV[2], ARGV[3]
if not pending(P, inviter, friend) then return 0 end
dropFrom(P, inviter)
return 1`),

  // ARGV: prefix, inviter, token. → 1 when that very invitation was still open and ends now.
  expire: script(`
local P, inviter, token = ARGV[1], ARGV[2], ARGV[3]
local v = redis.call('GET', P .. 'invfrom:' .. inviter)
if not v or string.sub(v, 1, #token + 1) ~= token .. '\\n' then return 0 end
dropFrom(P, inviter)
return 1`),

  // ARGV: prefix, player, sent only (1/0). Withdraws the invitation the player sent and, unless
  // sent only, declines the one it received: → the inviter to tell "fIC", or ''.
  dropInvitations: script(`
local P, nick = ARGV[1], ARGV[2]
dropFrom(P, nick)
if ARGV[3] == '1' then return '' end
return dropTo(P, nick) or ''`),
};
