import { createLogger, defineConfig } from 'vite';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { join } from 'node:path';

const here = fileURLToPath(new URL('.', import.meta.url));
const fontFiles = join(here, 'node_modules', '@fontsource', 'source-serif-4');

// The fonts the stylesheet names, taken from the npm package at build time.
const FONTS = {
  'mw/fonts/SourceSerif4-latin-400.woff2': 'files/source-serif-4-latin-400-normal.woff2',
  'mw/fonts/SourceSerif4-latin-400-italic.woff2': 'files/source-serif-4-latin-400-italic.woff2',
  'mw/fonts/SourceSerif4-latin-600.woff2': 'files/source-serif-4-latin-600-normal.woff2',
  'mw/fonts/SourceSerif4-latin-700.woff2': 'files/source-serif-4-latin-700-normal.woff2',
  'mw/fonts/OFL.txt': 'LICENSE',
};

function git(args) {
  try {
    return execFileSync('git', args, { cwd: here, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], env: { ...process.env, TZ: 'UTC' } }).trim();
  } catch {
    return '';
  }
}

// The build id: 8 hex digits of the commit, "-", and its UTC time as
// YYYYMMDDhhmm. Without git, a digest of the build time stands in.
function buildId() {
  const commit = git(['rev-parse', 'HEAD']);
  const when = git(['log', '-1', '--format=%cd', '--date=format-local:%Y%m%d%H%M']);
  if (/^[0-9a-f]{40}$/.test(commit) && /^\d{12}$/.test(when)) return `${commit.slice(0, 8)}-${when}`;
  const now = new Date().toISOString();
  const stamp = now.slice(0, 16).replace(/\D/g, '');
  return `${createHash('sha256').update(now).digest('hex').slice(0, 8)}-${stamp}`;
}

// The static pages and page stylesheets, made from the app's data modules and
// its token sheet as they are at build time. Imported afresh (not bundled with
// this config) so they run as the same modules the tests load.
async function staticPages() {
  const { staticPageFiles } = await import(pathToFileURL(join(here, 'build', 'staticPages.mjs')).href);
  return staticPageFiles({
    tokensCss: readFileSync(join(here, 'src', 'app', 'styles', 'tokens.css'), 'utf8'),
    readPart: (name) => readFileSync(join(here, 'build', 'static', name), 'utf8'),
  });
}

// Stamps the build id into the index page and writes build.json beside it,
// and copies the fonts with their licence into /mw/fonts/.
function menhirwardenBuild() {
  const id = buildId();
  return {
    name: 'menhirwarden-build',
    transformIndexHtml(html) {
      return html.replaceAll('%MW_BUILD_ID%', id);
    },
    // The server messages' written decoders follow the message table.
    async buildStart() {
      const { refreshDecoders } = await import(pathToFileURL(join(here, 'build', 'wireDecoders.mjs')).href);
      if (await refreshDecoders()) this.warn('rewrote src/app/protocol/serverDecoders.js from the message table');
    },
    async generateBundle() {
      this.emitFile({ type: 'asset', fileName: 'build.json', source: `${JSON.stringify({ build: id })}\n` });
      for (const [fileName, from] of Object.entries(FONTS)) {
        this.emitFile({ type: 'asset', fileName, source: readFileSync(join(fontFiles, from)) });
      }
      for (const [fileName, source] of Object.entries(await staticPages())) {
        this.emitFile({ type: 'asset', fileName, source });
      }
    },
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const path = (req.url ?? '').split('?')[0].slice(1);
        if (path === 'build.json') {
          res.setHeader('Content-Type', 'application/json');
          res.end(JSON.stringify({ build: id }));
        } else if (FONTS[path]) {
          res.end(readFileSync(join(fontFiles, FONTS[path])));
        } else {
          next();
        }
      });
    },
  };
}

// The stylesheet names the fonts by their final /mw/fonts/ paths, which the
// plugin above writes; Vite would warn that it cannot find them in the sources.
const levelAt = process.argv.indexOf('--logLevel');
const logger = createLogger(levelAt > 0 ? process.argv[levelAt + 1] : 'info');
const quiet = /\/mw\/fonts\/\S+ referenced in .* didn't resolve at build time/;
for (const kind of ['warn', 'warnOnce']) {
  const write = logger[kind];
  logger[kind] = (message, options) => {
    if (!quiet.test(message)) write(message, options);
  };
}

export default defineConfig({
  customLogger: logger,
  base: '/',
  publicDir: 'public',
  plugins: [menhirwardenBuild()],
  // Workers are module workers; the spell-effect decoder is served as
  // /assets/spellfx-decode-worker-<hash>.js and the strip workers as
  // /assets/fps-worker-<hash>.js.
  worker: {
    format: 'es',
    rollupOptions: {
      output: {
        entryFileNames: (chunk) => {
          if (chunk.name === 'spellFxDecode.worker') return 'assets/spellfx-decode-worker-[hash].js';
          if (chunk.name === 'strip.worker') return 'assets/fps-worker-[hash].js';
          return 'assets/[name]-[hash].js';
        },
      },
    },
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The host serves every file from its own table; inline nothing so each
    // file keeps a stable path.
    assetsInlineLimit: 0,
    // Browsers without modulepreload links get them fetched by the page.
    // The chunks follow the imports: the entry holds what the sign-in card
    // needs, and each place the shell opens through import() comes in its
    // own chunks, which the index page does not preload.
    modulePreload: { polyfill: true },
  },
});
