// A TCP relay on a free loopback port to the test's ludo-server, through which a page reaches the
// server, so that a test can take the page's network away: cut every connection at once (the system
// closing a background tab's socket), or let nothing through for a while (a dead network, where the
// socket stays open and only silence tells).
import net from 'node:net';

// Starts a relay to 127.0.0.1:target (relay.target may be changed later, for the connections that
// follow: a server started again on another port stays behind the same address); resolves to it once
// it listens.
export function startRelay(target) {
  return new Promise((done, fail) => {
    const pairs = new Set();
    const relay = {
      port: 0,
      target,
      dark: false,   // nothing passes and new connections are closed at once
      refused: 0,    // connections closed at once while dark
      received: 0,   // bytes that came from the server to the page, headers and all
      // Closes every relayed connection on both sides, without a WebSocket close.
      cut() {
        for (const p of [...pairs]) p.end();
      },
      // From now on nothing passes either way and new connections are turned away.
      darken() {
        relay.dark = true;
        for (const p of pairs) p.dark = true;
      },
      // Lets new connections through again; the connections that went dark are closed.
      lighten() {
        relay.dark = false;
        for (const p of [...pairs]) if (p.dark) p.end();
      },
      close() {
        relay.cut();
        return new Promise((closed) => server.close(closed));
      },
    };
    const server = net.createServer((client) => {
      if (relay.dark) {
        ++relay.refused;
        client.destroy();
        return;
      }
      const upstream = net.connect(relay.target, '127.0.0.1');
      const pair = { dark: false, end: () => { client.destroy(); upstream.destroy(); pairs.delete(pair); } };
      pairs.add(pair);
      client.on('data', (d) => { if (!pair.dark) upstream.write(d); });
      upstream.on('data', (d) => {
        if (pair.dark) return;
        relay.received += d.length;
        client.write(d);
      });
      // An end on one side passes to the other, except while dark: then nothing passes, ends neither.
      const ended = () => { if (!pair.dark) pair.end(); };
      for (const s of [client, upstream]) {
        s.on('close', ended);
        s.on('error', ended);
      }
    });
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      relay.port = server.address().port;
      done(relay);
    });
  });
}
