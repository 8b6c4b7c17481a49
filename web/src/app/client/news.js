// The game client's news (named in newsTable.js), each name its own set of
// listeners. Listeners run in the order they subscribed; `on` answers the
// function that unsubscribes.

import { Listeners } from './listeners.js';
import { CLIENT_NEWS } from './newsTable.js';

export class ClientNews {
  #sets = new Map(Object.keys(CLIENT_NEWS).map((name) => [name, new Listeners()]));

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
