// Getting a test page into the fake game server's arena: sign in through the
// host and the password form, pick the character of slot 2, then enter an
// arena from the tavern and wait for its first frame. And a wait on the
// page's own animation frames, for checks that something did not happen.

const WAIT = { timeout: 30000 };

export async function toTavern(page, url) {
  await page.goto(url);
  if (!(await page.evaluate(async () => (await fetch('/__desktop/sign-in', { method: 'POST' })).ok))) {
    throw new Error('the host did not sign in');
  }
  await page.reload();
  await page.waitForSelector('form.login-form input[name="username"]', WAIT);
  await page.fill('input[name="username"]', 'alice');
  await page.fill('input[name="password"]', 'pw');
  await page.click('form.login-form button[type="submit"]');
  await page.click('[data-place="study"] button[data-slot="2"]');
  await page.waitForSelector('.panel.arena[data-arena]', WAIT);
}

export async function enterArena(page, arenaId = 5) {
  await page.click(`.panel.arena[data-arena="${arenaId}"]`);
  await page.click('button.enter-arena');
  await page.waitForFunction(() => window.vqGame?.presented > 0 && document.body.classList.contains('playing'), null, WAIT);
  await page.waitForSelector('.arena-loading', { state: 'detached', ...WAIT });
}

// Resolves once the page has drawn `count` more animation frames.
export function framesPass(page, count) {
  return page.evaluate((n) => new Promise((resolve) => {
    let left = n;
    const step = () => {
      left -= 1;
      if (left <= 0) resolve();
      else requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  }), count);
}
