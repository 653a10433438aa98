#include "server/RedisScripts.h"

namespace server {

namespace {

// What every script shares: key names, the random-join pool, numbering and sending an event, seating
// a player and taking him out again.
const char* const kCommon = R"LUA(
local P = '{ludo}:'
local function rk(id) return P .. 'room:' .. id end
local function nodeOf(seat) return string.match(seat, '^(.-)\n') end
-- Every key lives for LIFE ms after its last renewal (by the scripts that make it and by the nodes'
-- renewals), so that nothing stays once every node is gone. A renewal is also a write that grows
-- nothing: a script that starts with one goes on to the end when Redis is out of memory, which
-- refuses only a script whose first write may grow it.
local function renew(key) redis.call('PEXPIRE', key, LIFE) end

-- Puts room id into the random-join pool of its scope (and of its "Type") when it is open, visible
-- and has a free place; takes it out otherwise.
local function refreshPool(id)
  local f = redis.call('HMGET', rk(id), 'scope', 'open', 'visible', 'n', 'max', 'type', 'ti')
  local scope, typ, indexed = f[1], f[6] or '', f[7] or ''
  local pooled = f[2] == '1' and f[3] == '1' and tonumber(f[4]) < tonumber(f[5])
  if pooled then
    redis.call('SADD', P .. 'pool:' .. scope, id)
    renew(P .. 'pool:' .. scope)
  else
    redis.call('SREM', P .. 'pool:' .. scope, id)
  end
  if indexed ~= '' then redis.call('SREM', P .. 'typed:' .. scope .. '\n' .. indexed, id) end
  local now = ''
  if pooled and typ ~= '' then
    redis.call('SADD', P .. 'typed:' .. scope .. '\n' .. typ, id)
    renew(P .. 'typed:' .. scope .. '\n' .. typ)
    now = typ
  end
  redis.call('HSET', rk(id), 'ti', now)
end

-- Numbers body (a JSON object) as the room's next event and adds it to the inbox of every node with
-- a member in the room; returns its number.
local function broadcast(id, body, except, channel, relay)
  local seq = redis.call('HINCRBY', rk(id), 'seq', 1)
  local text = '{"seq":' .. seq .. ',' .. string.sub(body, 2)
  -- The room's short log, for a player who resumes on another node: a ring of the last ROOMLOG
  -- events, one field each, so that keeping it costs one call.
  redis.call('HSET', P .. 'rlog:' .. id, seq % ROOMLOG,
             seq .. '\n' .. except .. '\n' .. relay .. '\n' .. text .. '\n' .. channel)
  local sent = {}
  for _, seat in ipairs(redis.call('HVALS', P .. 'seat:' .. id)) do
    local node = nodeOf(seat)
    if not sent[node] then
      sent[node] = true
      redis.call('XADD', P .. 'inbox:' .. node, 'MAXLEN', '~', 10000, '*',
                 'r', id, 's', seq, 'x', except, 'c', channel, 'k', relay, 'm', text)
    end
  end
  return seq
end

-- The room as a member sees it, as JSON.
local function snapshot(id)
  local f = redis.call('HMGET', rk(id), 'nj', 'max', 'open', 'visible', 'master')
  local players = {}
  local who = redis.call('HGETALL', P .. 'who:' .. id)
  local order = {}
  for i = 1, #who, 2 do table.insert(order, {tonumber(who[i]), who[i + 1]}) end
  table.sort(order, function(a, b) return a[1] < b[1] end)
  for _, p in ipairs(order) do table.insert(players, p[2]) end
  local props = redis.call('HVALS', P .. 'rprops:' .. id)
  return '{"name":' .. f[1] .. ',"max":' .. f[2] .. ',"open":' .. (f[3] == '1' and 'true' or 'false') ..
         ',"visible":' .. (f[4] == '1' and 'true' or 'false') .. ',"props":{' .. table.concat(props, ',') ..
         '},"players":[' .. table.concat(players, ',') .. '],"master":' .. f[5] .. '}'
end

-- Seats player (whose JSON pj has no actor yet) of node in room id, tells the others and answers
-- request req through the node's inbox, after the event.
local function enter(id, node, player, pj, req)
  local key = rk(id)
  local actor = redis.call('HINCRBY', key, 'next', 1)
  local me = '{"actor":' .. actor .. ',' .. string.sub(pj, 2)
  redis.call('HSET', P .. 'seat:' .. id, actor, node .. '\n' .. player)
  redis.call('HSET', P .. 'who:' .. id, actor, me)
  redis.call('HINCRBY', key, 'n', 1)
  if redis.call('HGET', key, 'master') == '0' then redis.call('HSET', key, 'master', actor) end
  redis.call('SADD', P .. 'on:' .. node, id .. ':' .. actor)
  refreshPool(id)
  local seq = broadcast(id, '{"t":"entered","player":' .. me .. '}', actor, '', 0)
  redis.call('XADD', P .. 'inbox:' .. node, 'MAXLEN', '~', 10000, '*', 'q', req,
             'o', '{"room":' .. id .. ',"actor":' .. actor .. ',"player":' .. player .. ',"seq":' .. seq .. ',"state":' .. snapshot(id) .. '}')
  for _, k in ipairs({key, P .. 'seat:' .. id, P .. 'who:' .. id, P .. 'rlog:' .. id, P .. 'on:' .. node,
                      P .. 'inbox:' .. node}) do renew(k) end
  return {'ok'}
end

-- Keeps a tick of room id's match stream (ACTOR\nVALUES) for players who rejoin, until the stream
-- passes most ticks or mostBytes bytes of values; from then on it is given up (flag 'ko').
local function keepTick(id, actor, values, most, mostBytes)
  if redis.call('HGET', rk(id), 'ko') == '1' then return end
  local kept = P .. 'kept:' .. id
  local bytes = tonumber(redis.call('HGET', rk(id), 'kb') or '0') + #values
  if redis.call('LLEN', kept) >= tonumber(most) or bytes > tonumber(mostBytes) then
    redis.call('HSET', rk(id), 'ko', '1')
    redis.call('DEL', kept)
  else
    redis.call('RPUSH', kept, actor .. '\n' .. values)
    redis.call('HSET', rk(id), 'kb', bytes)
    renew(kept)
  end
end

-- Takes actor out of room id: a new master when he was it, the room gone when it is empty. With
-- owner (NODE\nPLAYER) given, only when that player still holds the place (a late or repeated leave
-- of a place that was handed over leaves it alone).
local function leave(id, actor, owner)
  local key = rk(id)
  local seat = redis.call('HGET', P .. 'seat:' .. id, actor)
  if not seat or (owner and seat ~= owner) then return 0 end
  local was = redis.call('HGET', P .. 'who:' .. id, actor)
  redis.call('SREM', P .. 'on:' .. nodeOf(seat), id .. ':' .. actor)
  redis.call('HDEL', P .. 'seat:' .. id, actor)
  redis.call('HDEL', P .. 'who:' .. id, actor)
  redis.call('HDEL', P .. 'last:' .. id, actor)
  local n = redis.call('HINCRBY', key, 'n', -1)
  if n <= 0 then
    local f = redis.call('HMGET', key, 'scope', 'name', 'ti')
    redis.call('HDEL', P .. 'names', f[1] .. '\n' .. f[2])
    redis.call('SREM', P .. 'pool:' .. f[1], id)
    if f[3] and f[3] ~= '' then redis.call('SREM', P .. 'typed:' .. f[1] .. '\n' .. f[3], id) end
    redis.call('SREM', P .. 'all', id)
    redis.call('DEL', key, P .. 'rprops:' .. id, P .. 'who:' .. id, P .. 'seat:' .. id, P .. 'last:' .. id,
               P .. 'rlog:' .. id, P .. 'kept:' .. id)
    return 1
  end
  local master = redis.call('HGET', key, 'master')
  if master == tostring(actor) then
    local first = nil
    for _, a in ipairs(redis.call('HKEYS', P .. 'seat:' .. id)) do
      local number = tonumber(a)
      if not first or number < first then first = number end
    end
    master = tostring(first)
    redis.call('HSET', key, 'master', master)
  end
  -- Once the match's stream has begun, the departure takes its place among its ticks, with the
  -- player as he was, so that a rejoining game rebuilds it at the same point of the match.
  if was and redis.call('LLEN', P .. 'kept:' .. id) > 0 then
    keepTick(id, actor, '{"left":' .. was .. '}', KEPT, KEPTBYTES)
  end
  refreshPool(id)
  broadcast(id, '{"t":"gone","actor":' .. actor .. ',"master":' .. master .. '}', 0, '', 0)
  return 1
end

-- True when actor sits in room id.
local function member(id, actor)
  return redis.call('HEXISTS', P .. 'seat:' .. id, actor) == 1
end
)LUA";

// ARGV: request, scope, maxPlayers, open, visible, Type, node, player, player JSON, room limit,
// count of names, the names to try (JSON-encoded after each), then property key / fragment pairs.
const char* const kCreate = R"LUA(
local req = table.remove(ARGV, 1)
local scope, max, open, visible, typ = ARGV[1], ARGV[2], ARGV[3], ARGV[4], ARGV[5]
local node, player, pj, limit = ARGV[6], ARGV[7], ARGV[8], tonumber(ARGV[9])
local names = tonumber(ARGV[10])
if redis.call('SCARD', P .. 'all') >= limit then return {'tooManyRooms', 'the server holds as many rooms as it can'} end
local name, nj = nil, nil
for i = 0, names - 1 do
  local candidate = ARGV[11 + 2 * i]
  if redis.call('HEXISTS', P .. 'names', scope .. '\n' .. candidate) == 0 then
    name, nj = candidate, ARGV[12 + 2 * i]
    break
  end
end
if not name then return {'nameTaken', 'a room called ' .. ARGV[11] .. ' exists'} end
local id = redis.call('INCR', P .. 'nextroom')
redis.call('HSET', P .. 'names', scope .. '\n' .. name, id)
redis.call('SADD', P .. 'all', id)
renew(P .. 'nextroom')
renew(P .. 'names')
renew(P .. 'all')
redis.call('HSET', rk(id), 'scope', scope, 'name', name, 'nj', nj, 'max', max, 'open', open, 'visible', visible,
           'master', 0, 'seq', 0, 'next', 0, 'n', 0, 'type', typ, 'ti', '')
for i = 11 + 2 * names, #ARGV, 2 do redis.call('HSET', P .. 'rprops:' .. id, ARGV[i], ARGV[i + 1]) end
renew(P .. 'rprops:' .. id)
return enter(id, node, player, pj, req)
)LUA";

// ARGV: request, scope, name, node, player, player JSON.
const char* const kJoin = R"LUA(
local req = table.remove(ARGV, 1)
local id = redis.call('HGET', P .. 'names', ARGV[1] .. '\n' .. ARGV[2])
if not id then return {'noSuchRoom', 'no room called ' .. ARGV[2]} end
local f = redis.call('HMGET', rk(id), 'open', 'n', 'max')
if f[1] ~= '1' then return {'roomClosed', 'the room ' .. ARGV[2] .. ' is closed'} end
if tonumber(f[2]) >= tonumber(f[3]) then return {'roomFull', 'the room ' .. ARGV[2] .. ' is full'} end
return enter(id, ARGV[3], ARGV[4], ARGV[5], req)
)LUA";

// ARGV: request, scope, GameType, a random whole number, node, player, player JSON, the room size
// wanted (empty: any).
const char* const kJoinRandom = R"LUA(
local req = table.remove(ARGV, 1)
local seats = ARGV[7] or ''
-- Only rooms for the wanted number of players, when one is asked for.
local function sized(ids)
  if seats == '' then return ids end
  local kept = {}
  for _, id in ipairs(ids) do
    if redis.call('HGET', rk(id), 'max') == seats then kept[#kept + 1] = id end
  end
  return kept
end
local pool = {}
if ARGV[2] ~= '' then pool = sized(redis.call('SMEMBERS', P .. 'typed:' .. ARGV[1] .. '\n' .. ARGV[2])) end
if #pool == 0 then pool = sized(redis.call('SMEMBERS', P .. 'pool:' .. ARGV[1])) end
if #pool == 0 then return {'noOpenRoom', 'no open room to join'} end
table.sort(pool, function(a, b) return tonumber(a) < tonumber(b) end)
local id = pool[(tonumber(ARGV[3]) % #pool) + 1]
return enter(id, ARGV[4], ARGV[5], ARGV[6], req)
)LUA";

// ARGV: room, actor, node, player.
const char* const kLeave = R"LUA(
return leave(ARGV[1], ARGV[2], ARGV[3] .. '\n' .. ARGV[4])
)LUA";

// ARGV: room, actor, property limit, new Type (or nothing), event body, then key / fragment pairs.
const char* const kRoomProps = R"LUA(
local id, actor = ARGV[1], ARGV[2]
if not member(id, actor) then return {'notInRoom', 'not in a room'} end
renew(rk(id))
local count = redis.call('HLEN', P .. 'rprops:' .. id)
for i = 6, #ARGV, 2 do
  if redis.call('HEXISTS', P .. 'rprops:' .. id, ARGV[i]) == 0 then count = count + 1 end
end
if count > tonumber(ARGV[3]) then
  return {'props', 'a table may hold at most ' .. ARGV[3] .. ' properties'}
end
for i = 6, #ARGV, 2 do redis.call('HSET', P .. 'rprops:' .. id, ARGV[i], ARGV[i + 1]) end
renew(P .. 'rprops:' .. id)
if ARGV[4] ~= '\0' then
  redis.call('HSET', rk(id), 'type', ARGV[4])
  refreshPool(id)
end
return {'ok', tostring(broadcast(id, ARGV[5], actor, '', 0))}
)LUA";

// ARGV: room, actor, player JSON (with actor), event body.
const char* const kPlayer = R"LUA(
if not member(ARGV[1], ARGV[2]) then return 0 end
renew(rk(ARGV[1]))
redis.call('HSET', P .. 'who:' .. ARGV[1], ARGV[2], ARGV[3])
return broadcast(ARGV[1], ARGV[4], ARGV[2], '', 0)
)LUA";

// ARGV: room, actor, "open" or "visible", "1" or "0".
const char* const kFlag = R"LUA(
local id, actor = ARGV[1], ARGV[2]
if not member(id, actor) then return 0 end
if redis.call('HGET', rk(id), ARGV[3]) == ARGV[4] then return 0 end
renew(rk(id))
redis.call('HSET', rk(id), ARGV[3], ARGV[4])
refreshPool(id)
local f = redis.call('HMGET', rk(id), 'open', 'visible')
return broadcast(id, '{"t":"roomFlags","open":' .. (f[1] == '1' and 'true' or 'false') .. ',"visible":' ..
                     (f[2] == '1' and 'true' or 'false') .. '}', actor, '', 0)
)LUA";

// ARGV: room, actor, the new master, the last room event the asker had seen (empty: any). 'ts' keeps
// the number of the room's last stream tick or master change.
const char* const kMaster = R"LUA(
local id, target = ARGV[1], ARGV[3]
if not member(id, ARGV[2]) or not member(id, target) then return {'badMaster', 'no such player in the room'} end
if ARGV[4] ~= '' and tonumber(redis.call('HGET', rk(id), 'ts') or '0') > tonumber(ARGV[4]) then
  return {'staleMaster', 'the turn moved on after the request was made'}
end
-- Naming the current master tells everyone all the same, as a single server does.
renew(rk(id))
redis.call('HSET', rk(id), 'master', target)
local seq = broadcast(id, '{"t":"master","actor":' .. target .. '}', 0, '', 0)
redis.call('HSET', rk(id), 'ts', seq)
return {'ok', tostring(seq)}
)LUA";

// ARGV: room, actor, values (JSON), event body, the most ticks and bytes a match's stream keeps.
const char* const kStream = R"LUA(
local id, actor = ARGV[1], ARGV[2]
local same = redis.call('HGET', P .. 'last:' .. id, actor) == ARGV[3]
if redis.call('HGET', rk(id), 'master') ~= actor then
  if same then return {'unchanged', 'not the master client'} end
  return {'notMaster', 'not the master client: the tick was not relayed', redis.call('HGET', rk(id), 'seq') or '0'}
end
if same then return {'unchanged', 'the same values'} end
renew(rk(id))
if redis.call('HSET', P .. 'last:' .. id, actor, ARGV[3]) == 1 then renew(P .. 'last:' .. id) end
-- The match's whole stream, for a player who rejoins after a restart: kept until it passes ARGV[5]
-- ticks or ARGV[6] bytes of values, and from then on given up (flag 'ko').
keepTick(id, actor, ARGV[3], ARGV[5], ARGV[6])
local seq = broadcast(id, ARGV[4], actor, '', 1)
redis.call('HSET', rk(id), 'ts', seq)
return {'ok', tostring(seq)}
)LUA";

// ARGV: room, actor, owner (NODE\nPLAYER). The room as the member sees it, the number of its last
// event and the match's kept stream ticks (ACTOR\nVALUES each), for a player who rejoins.
const char* const kRejoin = R"LUA(
local id, actor = ARGV[1], ARGV[2]
if redis.call('HGET', P .. 'seat:' .. id, actor) ~= ARGV[3] then return {'notInRoom', "the match's room is gone"} end
if redis.call('HGET', rk(id), 'ko') == '1' then return {'resume', 'the match is too long to rebuild'} end
renew(rk(id))
local out = {'ok', redis.call('HGET', rk(id), 'seq') or '0', snapshot(id)}
for _, tick in ipairs(redis.call('LRANGE', P .. 'kept:' .. id, 0, -1)) do table.insert(out, tick) end
return out
)LUA";

// ARGV: room, actor, owner (NODE\nPLAYER), event body. Tells the others that the member lost his
// connection or is back, while he still holds the place.
const char* const kPresence = R"LUA(
local id, actor = ARGV[1], ARGV[2]
if redis.call('HGET', P .. 'seat:' .. id, actor) ~= ARGV[3] then return 0 end
renew(rk(id))
return broadcast(id, ARGV[4], actor, '', 0)
)LUA";

// ARGV: room, actor, channel, event body.
const char* const kChat = R"LUA(
if not member(ARGV[1], ARGV[2]) then return 0 end
renew(rk(ARGV[1]))
return broadcast(ARGV[1], ARGV[4], 0, ARGV[3], 0)
)LUA";

// ARGV: node, the silence that makes a node dead (ms of the nodes' clock). Takes every player of a
// node that is no longer alive out of his room; running it again finds nothing more to do.
const char* const kCleanup = R"LUA(
local node = ARGV[1]
renew(P .. 'nodes')
local beat = redis.call('GET', P .. 'alive:' .. node)
if beat and tonumber(redis.call('GET', P .. 'clock') or 0) - tonumber(beat) <= tonumber(ARGV[2]) then return -1 end
redis.call('DEL', P .. 'alive:' .. node)
local places = redis.call('SMEMBERS', P .. 'on:' .. node)
for _, place in ipairs(places) do
  local id, actor = string.match(place, '^(%d+):(%d+)$')
  leave(id, actor)
end
for _, id in ipairs(redis.call('SMEMBERS', P .. 'tokens:' .. node)) do
  if redis.call('HGET', P .. 'pl:' .. id, 'node') == node then redis.call('DEL', P .. 'pl:' .. id, P .. 'own:' .. id) end
end
redis.call('DEL', P .. 'on:' .. node, P .. 'inbox:' .. node, P .. 'tokens:' .. node)
redis.call('SREM', P .. 'nodes', node)
return #places
)LUA";

// ARGV: token, node, player, "1" when the player is new, the own-message limit, the own message's
// index ("0": none), the own message, then field / value pairs of the record. A player's keys are
// named by a digest of his token, never by the token itself. Only the node holding the player
// writes; a write repeated after a lost connection changes nothing more.
const char* const kKeep = R"LUA(
local id = redis.sha1hex(ARGV[1])
local key = P .. 'pl:' .. id
local own = P .. 'own:' .. id
if ARGV[4] == '1' then
  -- A new record is the one thing here that Redis out of memory refuses.
  redis.call('SADD', P .. 'tokens:' .. ARGV[2], id)
  renew(P .. 'tokens:' .. ARGV[2])
  redis.call('DEL', key, own)
  redis.call('HSET', key, 'node', ARGV[2], 'player', ARGV[3], 'oi', 0, 'ot', 0)
  renew(key)
else
  local owner = redis.call('HMGET', key, 'node', 'player')
  if owner[1] ~= ARGV[2] or owner[2] ~= ARGV[3] then return 0 end
  renew(key)
end
for i = 8, #ARGV, 2 do redis.call('HSET', key, ARGV[i], ARGV[i + 1]) end
local index = tonumber(ARGV[6])
if index > 0 and index > tonumber(redis.call('HGET', key, 'oi')) then
  redis.call('HSET', key, 'oi', index)
  local limit = tonumber(ARGV[5])
  local length = redis.call('RPUSH', own, ARGV[7])
  if length == 1 then renew(own) end
  if length > limit then
    redis.call('LTRIM', own, -limit, -1)
    redis.call('HSET', key, 'ot', 1)
  end
end
return 1
)LUA";

// ARGV: token, node, player. The player is gone for good.
const char* const kForget = R"LUA(
local id = redis.sha1hex(ARGV[1])
local key = P .. 'pl:' .. id
local owner = redis.call('HMGET', key, 'node', 'player')
if owner[1] ~= ARGV[2] or owner[2] ~= ARGV[3] then return 0 end
redis.call('DEL', key, P .. 'own:' .. id)
redis.call('SREM', P .. 'tokens:' .. ARGV[2], id)
return 1
)LUA";

// ARGV: old token, new token, node, player. Moves the player's record and his own last messages to
// the new token when this node holds him: the old token finds nobody any more.
const char* const kRekey = R"LUA(
local old, new = redis.sha1hex(ARGV[1]), redis.sha1hex(ARGV[2])
local key = P .. 'pl:' .. old
local owner = redis.call('HMGET', key, 'node', 'player')
if owner[1] ~= ARGV[3] or owner[2] ~= ARGV[4] then return 0 end
redis.call('RENAME', key, P .. 'pl:' .. new)
if redis.call('EXISTS', P .. 'own:' .. old) == 1 then redis.call('RENAME', P .. 'own:' .. old, P .. 'own:' .. new) end
redis.call('SREM', P .. 'tokens:' .. ARGV[3], old)
redis.call('SADD', P .. 'tokens:' .. ARGV[3], new)
return 1
)LUA";

// ARGV: request, token, node, player, rid, seq, mseq (the places the resuming client had), "1" for a
// client that rejoins afresh after a restart (his places are not asked for). Moves a player held by
// another node, with his place in his room, to this node when the client's places are still known, tells the old node, and answers through this node's inbox with the record, the
// room's short log and the player's own last messages: every event of the room after the move
// comes after the answer.
const char* const kTakeOver = R"LUA(
local req = table.remove(ARGV, 1)
local id = redis.sha1hex(ARGV[1])
local key = P .. 'pl:' .. id
local node, player, rid, seq, mseq = ARGV[2], ARGV[3], ARGV[4], ARGV[5], ARGV[6]
local f = redis.call('HMGET', key, 'node', 'player', 'room', 'actor', 'js', 'ot')
if not f[1] or f[1] == node then return {'none', 'no such player to resume (the grace is over)'} end
local room, actor = f[3] or '0', f[4] or '0'
local log = {}
if room ~= '0' then log = redis.call('HVALS', P .. 'rlog:' .. room) end
local own = redis.call('LRANGE', P .. 'own:' .. id, 0, -1)
local known = (rid == '0' and seq == '0' and mseq == '0' and f[6] ~= '1') or ARGV[7] == '1'
if rid ~= '0' and rid == room then
  if seq == f[5] then known = true end
  for _, e in ipairs(log) do
    if string.match(e, '^(%d+)\n') == seq then known = true end
  end
end
for _, e in ipairs(own) do
  local c, s = string.match(e, '^(%d+)\n(%d+)\n')
  if (rid ~= '0' and c == rid and s == seq) or (mseq ~= '0' and c == '0' and s == mseq) then known = true end
end
if not known then return {'resume', 'too much was missed to resume; connect again'} end
renew(key)
if room ~= '0' then
  local seats = P .. 'seat:' .. room
  if redis.call('HGET', seats, actor) ~= f[1] .. '\n' .. f[2] then
    return {'none', 'no such player to resume (the grace is over)'}
  end
  redis.call('HSET', seats, actor, node .. '\n' .. player)
  redis.call('SREM', P .. 'on:' .. f[1], room .. ':' .. actor)
  redis.call('SADD', P .. 'on:' .. node, room .. ':' .. actor)
end
redis.call('HSET', key, 'node', node, 'player', player)
redis.call('SREM', P .. 'tokens:' .. f[1], id)
redis.call('SADD', P .. 'tokens:' .. node, id)
renew(P .. 'tokens:' .. node)
renew(P .. 'on:' .. node)
if redis.call('EXISTS', P .. 'alive:' .. f[1]) == 1 then
  redis.call('XADD', P .. 'inbox:' .. f[1], 'MAXLEN', '~', 10000, '*', 'g', f[2], 'r', room)
end
local answer = cjson.encode({record = redis.call('HGETALL', key), log = log, own = own})
redis.call('XADD', P .. 'inbox:' .. node, 'MAXLEN', '~', 10000, '*', 'q', req, 'o', answer)
return {'ok'}
)LUA";

// ARGV: node, the silence that makes a node dead, the longest step of the clock, an epoch to set when
// there is none (all ms). A node's sign of life. The nodes' clock runs with Redis's time but never
// more than one step between two signs of life of any node: a Redis that stalls, or that no node can
// reach, stops it, so nobody is taken for dead for a silence that was Redis's own. Answers the epoch,
// "1" when this node's last sign of life was still there (it was not taken for dead meanwhile), and
// the nodes whose silence has made them dead.
const char* const kBeat = R"LUA(
local node, ttl, step = ARGV[1], tonumber(ARGV[2]), tonumber(ARGV[3])
renew(P .. 'nodes')
local t = redis.call('TIME')
local wall = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
local last = tonumber(redis.call('GET', P .. 'wall') or wall)
local clock = tonumber(redis.call('GET', P .. 'clock') or 0) + math.max(0, math.min(step, wall - last))
redis.call('SET', P .. 'wall', wall, 'PX', LIFE)
redis.call('SET', P .. 'clock', clock, 'PX', LIFE)
local was = redis.call('GET', P .. 'alive:' .. node)
redis.call('SET', P .. 'alive:' .. node, clock, 'PX', LIFE)
redis.call('SADD', P .. 'nodes', node)
redis.call('SET', P .. 'epoch', ARGV[4], 'NX')
for _, k in ipairs({'nodes', 'epoch', 'nextroom', 'all', 'names', 'on:' .. node, 'tokens:' .. node, 'inbox:' .. node}) do
  renew(P .. k)
end
local out = {redis.call('GET', P .. 'epoch'), was and '1' or '0'}
for _, other in ipairs(redis.call('SMEMBERS', P .. 'nodes')) do
  if other ~= node then
    local beat = redis.call('GET', P .. 'alive:' .. other)
    if not beat or clock - tonumber(beat) > ttl then table.insert(out, other) end
  end
end
return out
)LUA";

// ARGV: node. Renews the keys of the rooms where the node's players sit and of their records.
const char* const kTouch = R"LUA(
local node = ARGV[1]
local rooms = {}
for _, place in ipairs(redis.call('SMEMBERS', P .. 'on:' .. node)) do
  rooms[string.match(place, '^(%d+):')] = true
end
for id in pairs(rooms) do
  for _, k in ipairs({rk(id), P .. 'rprops:' .. id, P .. 'who:' .. id, P .. 'seat:' .. id, P .. 'last:' .. id,
                      P .. 'rlog:' .. id}) do renew(k) end
  local f = redis.call('HMGET', rk(id), 'scope', 'ti')
  if f[1] then
    renew(P .. 'pool:' .. f[1])
    if f[2] and f[2] ~= '' then renew(P .. 'typed:' .. f[1] .. '\n' .. f[2]) end
  end
end
for _, id in ipairs(redis.call('SMEMBERS', P .. 'tokens:' .. node)) do
  renew(P .. 'pl:' .. id)
  renew(P .. 'own:' .. id)
end
return 1
)LUA";

// ARGV: the run id of this Redis, the gap, then room / last event number pairs: the rooms where the
// node's players sit and the last event of each the node has seen. Run by each node before anything
// else on a Redis it has not worked with before (a new master after a failover, a restarted Redis).
// The first node to come moves every room's event numbers on by the gap, keeping the number each room
// had, so that no number the old master gave out can be given out again for another event; each node
// then learns which of its rooms lack an event it has seen (or are gone), and the nodes with members
// there are told through their inboxes.
const char* const kFence = R"LUA(
local run, gap = ARGV[1], tonumber(ARGV[2])
renew(P .. 'nodes')
if redis.call('GET', P .. 'fence') ~= run then
  for _, id in ipairs(redis.call('SMEMBERS', P .. 'all')) do
    local seq = redis.call('HGET', rk(id), 'seq')
    if seq then redis.call('HSET', rk(id), 'fb', seq, 'seq', tonumber(seq) + gap) end
  end
  redis.call('SET', P .. 'fence', run, 'PX', LIFE)
end
local lost = {}
for i = 3, #ARGV, 2 do
  local id, seen = ARGV[i], tonumber(ARGV[i + 1])
  -- What the old master numbered lies between the number the room had here and the gap past it.
  local had = redis.call('HGET', rk(id), 'fb')
  if not had or (tonumber(had) < seen and seen <= tonumber(had) + gap) then
    table.insert(lost, id)
    local told = {}
    for _, seat in ipairs(redis.call('HVALS', P .. 'seat:' .. id)) do
      local node = nodeOf(seat)
      if not told[node] then
        told[node] = true
        redis.call('XADD', P .. 'inbox:' .. node, 'MAXLEN', '~', 10000, '*', 'l', id)
      end
    end
  end
end
return lost
)LUA";

}  // namespace

std::string RedisScripts::text(Script script, size_t roomLog, long long keyLifeMs, size_t keptTicks,
                               size_t keptBytes) {
  const char* body = "";
  switch (script) {
    case Script::Create:
      body = kCreate;
      break;
    case Script::Join:
      body = kJoin;
      break;
    case Script::JoinRandom:
      body = kJoinRandom;
      break;
    case Script::Leave:
      body = kLeave;
      break;
    case Script::RoomProps:
      body = kRoomProps;
      break;
    case Script::Player:
      body = kPlayer;
      break;
    case Script::Flag:
      body = kFlag;
      break;
    case Script::Master:
      body = kMaster;
      break;
    case Script::Stream:
      body = kStream;
      break;
    case Script::Chat:
      body = kChat;
      break;
    case Script::Rejoin:
      body = kRejoin;
      break;
    case Script::Presence:
      body = kPresence;
      break;
    case Script::Cleanup:
      body = kCleanup;
      break;
    case Script::Keep:
      body = kKeep;
      break;
    case Script::Forget:
      body = kForget;
      break;
    case Script::Rekey:
      body = kRekey;
      break;
    case Script::TakeOver:
      body = kTakeOver;
      break;
    case Script::Beat:
      body = kBeat;
      break;
    case Script::Touch:
      body = kTouch;
      break;
    case Script::Fence:
      body = kFence;
      break;
    case Script::Count:
      break;
  }
  return "local ROOMLOG = " + std::to_string(roomLog) + "\nlocal LIFE = " + std::to_string(keyLifeMs) +
         "\nlocal KEPT = " + std::to_string(keptTicks) + "\nlocal KEPTBYTES = " + std::to_string(keptBytes) +
         "\n" + kCommon + body;
}

}  // namespace server
