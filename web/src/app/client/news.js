// The game client's news (named in newsTable.js), each name its own set of
// listeners. Listeners run in the order they subscribed; `on` answers the
// function that unsubscribes.

import { Listeners } from './listeners.js';
import { CLIENT_NEWS, CLIENT_REGISTRATIONS, NEWS_HOLDING } from './newsTable.js';

export class ClientNews {
  #sets = new Map(Object.keys(CLIENT_NEWS).map((name) => [name, new Listeners(NEWS_HOLDING[name])]));

  #listeners(name) {
    const set = this.#sets.get(name);
    if (!set) throw new Error(`The game client has no news called ${name}`);
    return set;
  }

  on(name, listener) {
    return this.#listeners(name).add(listener);
  }

  // Whether anybody listens to `name`.
  heard(name) {
    return this.#listeners(name).size > 0;
  }

  tell(name, ...args) {
    this.#listeners(name).call(...args);
  }

  // Drops every listener: a client that is let go tells nobody any more.
  clear() {
    for (const set of this.#sets.values()) set.clear();
  }
}

// Gives `target` (a client's prototype) the registrations of
// CLIENT_REGISTRATIONS: each subscribes through the client's `news`.
export function addRegistrations(target) {
  for (const [method, name] of Object.entries(CLIENT_REGISTRATIONS)) {
    if (!(name in CLIENT_NEWS)) throw new Error(`The registration ${method} names no news: ${name}`);
    Object.defineProperty(target, method, {
      value(listener) {
        return this.news.on(name, listener);
      },
      writable: true,
      configurable: true,
    });
  }
}
