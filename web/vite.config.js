import { defineConfig } from 'vite';

export default defineConfig({
  base: '/',
  publicDir: 'public',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The host serves every file from its own table; inline nothing so each
    // file keeps a stable path.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
});
