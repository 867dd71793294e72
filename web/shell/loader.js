// Starts the game: the game's program and the content files its first screen
// needs download side by side behind a dark loading screen, then the game
// starts; the rest of the content follows in the background once the first
// screen is up.
//
// files.json (made by tools/web-build.sh) names every content file with its
// size ("files") and the first screen's ("first", recorded from the game).
//
// A page the service worker controls (any visit after the first) waits for
// every file the game may read synchronously before it starts: they come
// from the worker's cache, but the synchronous request that fetches a late
// file goes past the worker to the network, which may not be there. Sounds
// are always fetched asynchronously, so they still come in the background.
//
// window.starfall is the page's face to tests and tools:
//   ready                 a Promise, resolved when the first frame of the first scene is on the canvas
//   command(line)         runs one line of the runner's script language; returns what the native
//                         runner prints for it (a dump's JSON line, "" for most, or "error: line N: ...")
//   designToClient(x, y)  page (CSS) coordinates of a design point
//   shot()                the whole backing store as a Base64 PNG
//   stats()               {framesPresented, pixelsPainted, workerFrames (those the worker painted),
//                          lateFiles, backingWidth, backingHeight}
//   audio                 {contextState, played, music}
// With ?test in the address the game runs on a virtual clock that only
// commands advance, 1/60 s a frame; &clock=EPOCH fixes the wall clock at start.
(() => {
  'use strict';

  const params = new URLSearchParams(location.search);
  // Files fetched at once in the background; more would only queue in the browser.
  const BACKGROUND_DOWNLOADS = 4;

  // The site's content files: those that have arrived, and the way to the rest.
  class FileStore {
    constructor() {
      this.sizes = new Map();
      this.data = new Map();
      this.downloads = new Map();
      // Files the game needed before they had arrived.
      this.late = 0;
    }

    setList(list) {
      for (const [path, size] of Object.entries(list.files)) this.sizes.set(path, size);
    }

    // Bytes of a file of the list; undefined for anything else.
    size(path) {
      const bytes = this.data.get(path);
      return bytes ? bytes.length : this.sizes.get(path);
    }

    // Whether a file is here, so reading it now does not wait.
    arrived(path) {
      return this.data.has(path);
    }

    get(path) {
      const bytes = this.data.get(path);
      if (bytes) return Promise.resolve(bytes);
      let download = this.downloads.get(path);
      if (!download) {
        download = fetch(path).then((response) => {
          if (!response.ok) throw new Error(`${path}: HTTP ${response.status}`);
          return response.arrayBuffer();
        }).then((buffer) => {
          const got = new Uint8Array(buffer);
          if (!this.data.has(path)) this.data.set(path, got);
          return this.data.get(path);
        }).finally(() => this.downloads.delete(path));
        this.downloads.set(path, download);
      }
      return download;
    }

    // The bytes now, for the game, which cannot wait: a file that has not
    // arrived yet is fetched with a synchronous request. null if it cannot be had.
    readNow(path) {
      const bytes = this.data.get(path);
      if (bytes) return bytes;
      if (!this.sizes.has(path)) return null;
      this.late++;
      const request = new XMLHttpRequest();
      request.open('GET', path, false);
      // A synchronous request cannot ask for an ArrayBuffer; this charset
      // keeps every byte as one character.
      request.overrideMimeType('text/plain; charset=x-user-defined');
      try {
        request.send();
      } catch (error) {
        return null;
      }
      if (request.status !== 200) return null;
      const text = request.responseText;
      const got = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++) got[i] = text.charCodeAt(i) & 0xff;
      this.data.set(path, got);
      return got;
    }

    async getAll(paths, atOnce = paths.length) {
      const queue = paths.slice();
      const worker = async () => {
        while (queue.length) await this.get(queue.shift());
      };
      await Promise.all(Array.from({length: Math.min(atOnce, queue.length)}, worker));
    }
  }

  const loading = document.getElementById('loading');
  const canvas = document.getElementById('canvas');
  const files = new FileStore();
  let firstFrame;
  const ready = new Promise((resolve) => { firstFrame = resolve; });
  const api = {ready};
  window.starfall = api;

  // A long press opens no menu, a pinch zooms nothing.
  document.addEventListener('contextmenu', (event) => event.preventDefault());
  document.addEventListener('gesturestart', (event) => event.preventDefault());

  // Sounds reach the game only through Web Audio, which fetches them itself.
  function isSound(path) {
    return path.endsWith('.ogg');
  }

  function text(module, pointer) {
    return module.UTF8ToString(pointer);
  }

  function withString(module, value, use) {
    const size = module.lengthBytesUTF8(value) + 1;
    const pointer = module._malloc(size);
    module.stringToUTF8(value, pointer, size);
    try {
      return use(pointer);
    } finally {
      module._free(pointer);
    }
  }

  function offerTestHook(module) {
    api.command = (line) => {
      try {
        return text(module, withString(module, String(line), (pointer) => module._starfall_command(pointer)));
      } catch (error) {
        return `error: ${error && error.message ? error.message : error}`;
      }
    };
    api.designToClient = (x, y) => {
      const target = JSON.parse(text(module, module._starfall_design_to_target(x, y)));
      const box = canvas.getBoundingClientRect();
      return {x: box.left + target.x * box.width / canvas.width, y: box.top + target.y * box.height / canvas.height};
    };
    api.shot = () => text(module, module._starfall_shot());
    api.stats = () => ({...JSON.parse(text(module, module._starfall_stats())), lateFiles: files.late});
    api.audio = module.starfallAudio || {contextState: 'unavailable', played: [], music: null};
  }

  function failed(error) {
    console.error('starfall: the game could not start:', error);
    loading.classList.add('failed');
    loading.querySelector('p').textContent = '游戏无法启动，请刷新页面重试';
  }

  async function start() {
    const listed = fetch('files.json', {cache: 'no-cache'}).then((response) => {
      if (!response.ok) throw new Error(`files.json: HTTP ${response.status}`);
      return response.json();
    }).then(async (list) => {
      files.setList(list);
      const cached = navigator.serviceWorker && navigator.serviceWorker.controller;
      await files.getAll(cached ? Object.keys(list.files).filter((path) => !isSound(path)) : list.first);
      return list;
    });
    const created = createStarfall({
      canvas,
      starfallFiles: files,
      onFirstFrame: () => firstFrame(),
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
    });
    const [module, list] = await Promise.all([created, listed]);

    const args = [];
    if (params.has('test')) args.push('--test');
    if (params.get('clock')) args.push('--clock', params.get('clock'));
    module.callMain(args);
    offerTestHook(module);

    await ready;
    loading.classList.add('done');
    loading.addEventListener('transitionend', () => loading.remove(), {once: true});
    const rest = Object.keys(list.files).filter((path) => !files.data.has(path));
    files.getAll(rest, BACKGROUND_DOWNLOADS).catch((error) => {
      // Whatever did not come now is fetched when the game asks for it.
      console.warn('starfall: background download stopped:', error.message);
    });
  }

  start().catch(failed);
})();
