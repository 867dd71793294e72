// The browser's side of the engine's web backend, linked with --js-library.
// Each function here is called from C++ (engine/web/*.cpp) through an extern
// "C" declaration of the same name.
//
// - Content files come from the page's file store (Module.starfallFiles, made
//   by the site's loader): what it has downloaded, else one synchronous
//   request, counted as late.
// - The key-value store is window.localStorage; every call reports failure
//   instead of throwing, since private modes and full quotas throw.
// - Sound is Web Audio: the browser decodes the effects' Ogg files; music
//   streams through a media element.
// - The 2D canvas is drawn by a worker where the page can hand it one, and
//   painted there too once the painter program runs in it.
// - Calls back into C++ go through the module's exported web_on_* functions.
// - Names of what the page sees or hands over (the file store's methods, event
//   details, window.starfall.audio) are quoted, so the closure compiler keeps them.

var LibraryStarfallWeb = {
  $StarfallWeb__deps: ['malloc'],
  $StarfallWeb: {
    // "/res/a.png" -> "res/a.png": content paths are the site's own URLs.
    url: function(pointer) {
      var path = UTF8ToString(pointer);
      return path.charAt(0) === '/' ? path.substring(1) : path;
    },
    // A copy in wasm memory the caller frees.
    newString: function(text) {
      var size = lengthBytesUTF8(text) + 1;
      var pointer = _malloc(size);
      stringToUTF8(text, pointer, size);
      return pointer;
    },
    files: function() {
      var store = Module['starfallFiles'];
      if (!store) throw new Error('starfall: the page made no file store (Module.starfallFiles)');
      return store;
    },
    storage: function() {
      // Reading the property itself throws where storage is disabled.
      return window.localStorage;
    },
    canvas: function() {
      return Module['canvas'] || document.getElementById('canvas');
    },
    picture: null,  // {image, buffer, pointer, width, height}

    // The 2D picture is shown as horizontal bands, each a canvas of its own
    // stacked under the page's canvas (which keeps no context, so it shows
    // nothing and still takes the input): the compositor copies a changed 2D
    // canvas whole every frame, 12 MB for a phone's screen, and with bands
    // only those a frame touched. A band edge must fall on a whole CSS pixel,
    // or the browser would place it between device pixels and blur a row;
    // where the ratio of backing store to CSS size gives no such rows, there
    // are fewer bands, at worst one.
    bandsWanted: 12,
    bands: null,  // {width, height, holder, list: [{top, rows, canvas, context}]}

    bandEdges: function(height, cssHeight) {
      var edges = [0];
      var perCss = height / cssHeight;
      for (var i = 1; i < StarfallWeb.bandsWanted; i++) {
        var css = Math.round(cssHeight * i / StarfallWeb.bandsWanted);
        var row = Math.round(css * perCss);
        if (Math.abs(row / perCss - css) < 1e-6 && row > edges[edges.length - 1] && row < height) edges.push(row);
      }
      edges.push(height);
      return edges;
    },

    // Bands for the worker get no context here: a canvas that has one cannot be handed over.
    makeBands: function(width, height, forWorker) {
      var canvas = StarfallWeb.canvas();
      var old = StarfallWeb.bands;
      if (old) old.holder.remove();
      var holder = document.createElement('div');
      holder.setAttribute('aria-hidden', 'true');
      holder.style.cssText = 'position:fixed;left:0;top:0;width:100%;height:100%;pointer-events:none;';
      canvas.parentNode.insertBefore(holder, canvas);
      var cssHeight = canvas.getBoundingClientRect().height || height;
      var edges = StarfallWeb.bandEdges(height, cssHeight);
      var list = [];
      for (var i = 0; i + 1 < edges.length; i++) {
        var band = document.createElement('canvas');
        band.width = width;
        band.height = edges[i + 1] - edges[i];
        // Whole CSS pixels (percentages would be rounded to the layout's
        // sixty-fourths); the last band reaches the bottom, as the page's canvas.
        var top = Math.round(edges[i] * cssHeight / height);
        band.style.cssText = 'position:absolute;left:0;width:100%;display:block;top:' + top + 'px;' +
          (i + 2 < edges.length ? 'height:' + (Math.round(edges[i + 1] * cssHeight / height) - top) + 'px;'
                             : 'height:calc(100% - ' + top + 'px);');
        holder.appendChild(band);
        list.push({top: edges[i], rows: edges[i + 1] - edges[i], canvas: band,
                   context: forWorker ? null : band.getContext('2d', {'alpha': false})});
      }
      StarfallWeb.bands = {width: width, height: height, holder: holder, list: list};
      return StarfallWeb.bands;
    },

    // Where the browser can hand a canvas to a worker, the bands are drawn
    // there: putting the pixels and the copy the compositor takes of each
    // changed band then cost nothing on the page's own thread, which runs
    // the game. The game sends each frame's changed rectangles, their
    // pixels packed one after another as the canvas's bytes.
    eventsToAnnounce: [],  // analytics events raised and not yet announced

    presenter: undefined,  // the worker; null where there is none
    // Whether the worker paints frames sent as messages: 'none' (no worker,
    // or its painter has not been sent), 'coming', 'painting' or 'failed'.
    painter: 'none',
    framesInFlight: 0,     // sent and not yet drawn
    maxInFlight: 2,
    // The pixels' buffers go back and forth: a new one of a megabyte or more
    // every frame costs more than the copy into it.
    spareBuffers: [],

    // A buffer for the worker holding a copy of the bytes: a spare one large
    // enough, else a new one with room to grow by (the next frames' changes
    // are seldom much larger), up to a whole frame: at most two whole
    // frames' worth is ever held.
    bufferFor: function(bytes) {
      var size = bytes.length;
      var spare = StarfallWeb.spareBuffers;
      var buffer = null;
      for (var i = 0; i < spare.length && !buffer; i++) {
        if (spare[i].byteLength >= size) buffer = spare.splice(i, 1)[0];
      }
      var whole = StarfallWeb.bands.width * StarfallWeb.bands.height * 4;
      // One larger than a frame (pictures going with a screen's first frame) is not kept: no room to spare.
      if (!buffer) buffer = new ArrayBuffer(size > whole ? size : Math.min(whole, Math.ceil(size * 1.5 / 65536) * 65536));
      new Uint8Array(buffer, 0, size).set(bytes);
      return buffer;
    },

    presenterBody: function() {
      var bands = [];
      // The painter program's exports once it runs: frames then come as
      // messages (engine/raster/FrameMessage.h) and are painted here.
      var painter = null;
      // Rectangles [x, y, w, h] whose RGBA bytes lie one after another in
      // `buffer` from byte `offset` on.
      function put(rects, buffer, offset) {
        for (var r = 0; r < rects.length; r += 4) {
          var x = rects[r], y = rects[r + 1], w = rects[r + 2], h = rects[r + 3];
          var image = new ImageData(new Uint8ClampedArray(buffer, offset, w * h * 4), w, h);
          for (var b = 0; b < bands.length; b++) {
            var band = bands[b];
            var from = Math.max(y, band.top), to = Math.min(y + h, band.top + band.rows);
            if (from < to) band.context.putImageData(image, x, y - band.top, 0, from - y, w, to - from);
          }
          offset += w * h * 4;
        }
      }
      function startPainter(module) {
        var imports = {
          env: {emscripten_notify_memory_growth: function() {}},
          wasi_snapshot_preview1: {proc_exit: function(code) { throw new Error('the painter stopped: ' + code); }},
        };
        WebAssembly.instantiate(module, imports).then(function(instance) {
          instance.exports._initialize();
          painter = instance.exports;
          postMessage({painting: true});
        }, function() {
          postMessage({painting: false});
        });
      }
      // Paints a frame message; false when the painter refused it or failed.
      function paint(words, buffer) {
        try {
          var at = painter.painter_message(words) >>> 0;
          new Uint32Array(painter.memory.buffer, at, words).set(new Uint32Array(buffer, 0, words));
          var count = painter.painter_paint(words);
          if (count < 0) return false;
          // Read after painting: memory that grew has a new buffer.
          var memory = painter.memory.buffer;
          put(new Int32Array(memory, painter.painter_rects() >>> 0, count * 4), memory, painter.painter_pixels() >>> 0);
          return true;
        } catch (e) {
          painter = null;
          return false;
        }
      }
      onmessage = function(event) {
        var m = event.data;
        if (m.bands) {
          bands = m.bands.map(function(b) {
            return {top: b.top, rows: b.rows, context: b.canvas.getContext('2d', {alpha: false})};
          });
          return;
        }
        if (m.painter) {
          startPainter(m.painter);
          return;
        }
        if (m.frame) {
          var painted = painter !== null && paint(m.words, m.frame);
          postMessage({buffer: m.frame, failed: !painted}, [m.frame]);
          return;
        }
        put(m.rects, m.pixels, 0);
        postMessage({buffer: m.pixels}, [m.pixels]);
      };
    },

    // The painter program goes to the worker compiled (the page's request,
    // which the service worker answers offline). Without it the page paints
    // and the worker only shows.
    sendPainter: function(worker) {
      if (typeof WebAssembly !== 'object' || typeof fetch !== 'function') return;
      StarfallWeb.painter = 'coming';
      fetch('painter.wasm').then(function(response) {
        if (!response.ok) throw new Error('painter.wasm: HTTP ' + response.status);
        return response.arrayBuffer();
      }).then(function(bytes) {
        return WebAssembly.compile(bytes);
      }).then(function(module) {
        if (StarfallWeb.presenter === worker) worker.postMessage({painter: module});
      }).catch(function(e) {
        console.warn('starfall: the page paints the canvas itself (' + e + ')');
        StarfallWeb.painterFailed();
      });
    },

    painterFailed: function() {
      if (StarfallWeb.painter === 'failed') return;
      StarfallWeb.painter = 'failed';
      Module['_web_on_painter_lost']();
    },

    startPresenter: function() {
      StarfallWeb.presenter = null;
      if (typeof Worker !== 'function' || typeof OffscreenCanvas !== 'function' ||
          !HTMLCanvasElement.prototype.transferControlToOffscreen) return;
      try {
        var code = '(' + StarfallWeb.presenterBody.toString() + ')();';
        var worker = new Worker(URL.createObjectURL(new Blob([code], {type: 'text/javascript'})));
        worker.onmessage = function(event) {
          var m = event.data;
          if (m.painting !== undefined) {
            if (!m.painting) {
              StarfallWeb.painterFailed();
              return;
            }
            StarfallWeb.painter = 'painting';
            // What the game has for it (pictures decoded ahead) can go now.
            Module['_web_on_presented']();
            return;
          }
          StarfallWeb.framesInFlight--;
          // A message that carried pictures may be far larger than a frame: it is not kept.
          var bands = StarfallWeb.bands, whole = bands ? bands.width * bands.height * 4 : 0;
          if (StarfallWeb.spareBuffers.length < StarfallWeb.maxInFlight && m.buffer.byteLength <= whole) {
            StarfallWeb.spareBuffers.push(m.buffer);
          }
          if (m.failed && StarfallWeb.painter === 'painting') StarfallWeb.painterFailed();
          Module['_web_on_presented']();
        };
        // A worker that cannot start leaves the bands blank: the page draws
        // from then on, on bands of its own.
        worker.onerror = function() {
          StarfallWeb.presenter = null;
          StarfallWeb.painter = 'failed';
          StarfallWeb.framesInFlight = 0;
          if (StarfallWeb.bands) StarfallWeb.bands.holder.remove();
          StarfallWeb.bands = null;
          StarfallWeb.picture = null;
          Module['_web_on_presenter_lost']();
        };
        StarfallWeb.presenter = worker;
        StarfallWeb.sendPainter(worker);
      } catch (e) {
        StarfallWeb.presenter = null;
      }
    },

    // Band canvases for the worker; false when a band cannot be handed over.
    giveBands: function(bands) {
      var given = [];
      try {
        for (var i = 0; i < bands.list.length; i++) {
          var band = bands.list[i];
          given.push({top: band.top, rows: band.rows, canvas: band.canvas.transferControlToOffscreen()});
        }
      } catch (e) {
        return false;
      }
      StarfallWeb.presenter.postMessage({bands: given}, given.map(function(b) { return b.canvas; }));
      return true;
    },
  },

  // --- content files ---------------------------------------------------------

  web_file_size__deps: ['$StarfallWeb'],
  web_file_size: function(path) {
    var size = StarfallWeb.files()['size'](StarfallWeb.url(path));
    return size === undefined ? -1 : size;
  },

  web_file_read__deps: ['$StarfallWeb', 'malloc'],
  web_file_read: function(path, sizeOut) {
    var bytes = StarfallWeb.files()['readNow'](StarfallWeb.url(path));
    if (!bytes) return 0;
    var pointer = _malloc(Math.max(bytes.length, 1));
    HEAPU8.set(bytes, pointer);
    HEAPU32[sizeOut >> 2] = bytes.length;
    return pointer;
  },

  // A file not here yet is asked for now, ahead of the background downloads:
  // the game wants it soon.
  web_file_arrived__deps: ['$StarfallWeb'],
  web_file_arrived: function(path) {
    var store = StarfallWeb.files(), url = StarfallWeb.url(path);
    if (store['arrived'](url)) return 1;
    store['get'](url).catch(function() {});
    return 0;
  },

  // --- localStorage ----------------------------------------------------------

  // The value, or 0 with *status 1 (missing) or 2 (storage unusable).
  web_storage_get__deps: ['$StarfallWeb'],
  web_storage_get: function(key, status) {
    try {
      var value = StarfallWeb.storage().getItem(UTF8ToString(key));
      HEAP32[status >> 2] = value === null ? 1 : 0;
      return value === null ? 0 : StarfallWeb.newString(value);
    } catch (e) {
      HEAP32[status >> 2] = 2;
      return 0;
    }
  },

  web_storage_set__deps: ['$StarfallWeb'],
  web_storage_set: function(key, value) {
    try {
      StarfallWeb.storage().setItem(UTF8ToString(key), UTF8ToString(value));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  web_storage_remove__deps: ['$StarfallWeb'],
  web_storage_remove: function(key) {
    try {
      StarfallWeb.storage().removeItem(UTF8ToString(key));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  // Every key as a JSON array, or 0 when storage is unusable.
  web_storage_keys__deps: ['$StarfallWeb'],
  web_storage_keys: function() {
    try {
      var storage = StarfallWeb.storage();
      var keys = [];
      for (var i = 0; i < storage.length; i++) keys.push(storage.key(i));
      return StarfallWeb.newString(JSON.stringify(keys));
    } catch (e) {
      return 0;
    }
  },

  // --- the canvas ------------------------------------------------------------

  web_canvas_resize__deps: ['$StarfallWeb', '$StarfallGL'],
  web_canvas_resize: function(width, height) {
    var canvas = StarfallWeb.canvas();
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    StarfallWeb.picture = null;
    // The old bands go with their size (they would stay, hidden, under the new).
    if (StarfallWeb.bands) StarfallWeb.bands.holder.remove();
    StarfallWeb.bands = null;
    StarfallGL.textureWidth = StarfallGL.textureHeight = 0;
    StarfallGL.last = null;
  },

  // Shows rectangles [x, y, w, h] x count of the rasteriser's ARGB picture at
  // `pixels` through WebGL; 0 when the canvas has no WebGL, and the caller
  // converts and uses web_canvas_put instead.
  web_canvas_put_argb__deps: ['$StarfallGL'],
  web_canvas_put_argb: function(pixels, width, height, rects, count) {
    return StarfallGL.put(pixels, width, height, rects, count) ? 1 : 0;
  },

  web_worker_ready__deps: ['$StarfallWeb'],
  web_worker_ready: function(width, height) {
    if (StarfallWeb.presenter === undefined) StarfallWeb.startPresenter();
    if (!StarfallWeb.presenter) return 0;
    var bands = StarfallWeb.bands;
    if (bands && bands.width === width && bands.height === height) return 1;
    if (StarfallWeb.giveBands(StarfallWeb.makeBands(width, height, true))) return 1;
    // A canvas handed over cannot draw here: the page's own bands are new ones.
    StarfallWeb.presenter = null;
    StarfallWeb.makeBands(width, height);
    return 0;
  },

  web_worker_behind__deps: ['$StarfallWeb'],
  web_worker_behind: function() {
    return StarfallWeb.framesInFlight >= StarfallWeb.maxInFlight ? 1 : 0;
  },

  web_worker_paints__deps: ['$StarfallWeb'],
  web_worker_paints: function() {
    return StarfallWeb.presenter && StarfallWeb.painter === 'painting' ? 1 : 0;
  },

  web_worker_will_paint__deps: ['$StarfallWeb'],
  web_worker_will_paint: function() {
    return StarfallWeb.presenter && (StarfallWeb.painter === 'painting' || StarfallWeb.painter === 'coming') ? 1 : 0;
  },

  web_worker_send__deps: ['$StarfallWeb'],
  web_worker_send: function(pixels, pixelCount, rects, count) {
    var buffer = StarfallWeb.bufferFor(HEAPU8.subarray(pixels, pixels + pixelCount * 4));
    var list = HEAP32.slice(rects >> 2, (rects >> 2) + count * 4);
    StarfallWeb.framesInFlight++;
    StarfallWeb.presenter.postMessage({rects: list, pixels: buffer}, [buffer, list.buffer]);
  },

  web_worker_send_frame__deps: ['$StarfallWeb'],
  web_worker_send_frame: function(words, count) {
    var buffer = StarfallWeb.bufferFor(HEAPU8.subarray(words, words + count * 4));
    StarfallWeb.framesInFlight++;
    StarfallWeb.presenter.postMessage({frame: buffer, words: count}, [buffer]);
  },

  // Copies rectangles [x, y, w, h] x count of the RGBA picture at `pixels`
  // onto the bands. One ImageData over wasm memory serves every frame; it is
  // made again when memory grows (the old buffer is then detached) or the
  // picture moves or changes size.
  web_canvas_put__deps: ['$StarfallWeb'],
  web_canvas_put: function(pixels, width, height, rects, count) {
    var p = StarfallWeb.picture;
    if (!p || p.buffer !== HEAPU8.buffer || p.pointer !== pixels || p.width !== width || p.height !== height) {
      var view = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
      p = StarfallWeb.picture = {image: new ImageData(view, width, height),
                                 buffer: HEAPU8.buffer, pointer: pixels, width: width, height: height};
    }
    var bands = StarfallWeb.bands;
    if (!bands || bands.width !== width || bands.height !== height) bands = StarfallWeb.makeBands(width, height);
    for (var i = 0; i < count; i++) {
      var r = (rects >> 2) + 4 * i;
      var x = HEAP32[r], y = HEAP32[r + 1], w = HEAP32[r + 2], h = HEAP32[r + 3];
      for (var b = 0; b < bands.list.length; b++) {
        var band = bands.list[b];
        var from = Math.max(y, band.top), to = Math.min(y + h, band.top + band.rows);
        if (from < to) band.context.putImageData(p.image, 0, -band.top, x, from, w, to - from);
      }
    }
  },

  // The picture as one texture of the backing store's size drawn as one quad.
  // The rasteriser's words 0xAARRGGBB lie in memory as the bytes B, G, R, A:
  // they go up unchanged as RGBA bytes and the shader swaps red and blue back,
  // so no pixel passes through JavaScript. Only the changed rectangles are
  // uploaded (WebGL 2 reads them out of the whole picture's rows; WebGL 1,
  // which cannot, takes the full-width band of rows around each). The
  // drawing buffer need not be kept: every frame shown draws the whole quad.
  // A lost context shows nothing new until the browser restores it; the
  // restored one starts from the whole picture.
  $StarfallGL__deps: ['$StarfallWeb'],
  $StarfallGL: {
    tried: false,
    gl: null,
    webgl2: false,
    lost: false,
    texture: null,
    textureWidth: 0,
    textureHeight: 0,
    last: null,  // [pixels, width, height] of the last picture shown

    init: function() {
      var canvas = StarfallWeb.canvas();
      var options = {'alpha': false, 'antialias': false, 'depth': false, 'stencil': false,
                     'premultipliedAlpha': false, 'preserveDrawingBuffer': false, 'powerPreference': 'low-power',
                     'failIfMajorPerformanceCaveat': true};
      if (!StarfallGL.hasGPU(options)) return false;
      var gl = null;
      try {
        gl = canvas.getContext('webgl2', options);
        StarfallGL.webgl2 = !!gl;
        if (!gl) gl = canvas.getContext('webgl', options);
      } catch (e) {
        gl = null;
      }
      if (!gl) return false;
      if (!StarfallGL.tried) {
        canvas.addEventListener('webglcontextlost', function(event) {
          event.preventDefault();
          StarfallGL.lost = true;
        });
        canvas.addEventListener('webglcontextrestored', function() {
          StarfallGL.lost = false;
          // The game may have nothing new to show for a long while: show the last picture now.
          var last = StarfallGL.last;
          if (StarfallGL.setUp(StarfallGL.gl) && last) StarfallGL.put(last[0], last[1], last[2], 0, 0);
        });
      }
      return StarfallGL.setUp(gl);
    },

    // WebGL drawn on the processor (no GPU, or one the browser will not use)
    // goes with software compositing, which reads the WebGL picture back every
    // frame: measured, that costs more than putImageData. Asked of a canvas of
    // its own, since the page's canvas cannot take a 2D context after WebGL.
    hasGPU: function(options) {
      try {
        var probe = document.createElement('canvas');
        var gl = probe.getContext('webgl2', options) || probe.getContext('webgl', options);
        if (!gl) return false;
        var info = gl.getExtension('WEBGL_debug_renderer_info');
        var renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
        var lose = gl.getExtension('WEBGL_lose_context');
        if (lose) lose.loseContext();
        return !/swiftshader|llvmpipe|softpipe|software/i.test(renderer);
      } catch (e) {
        return false;
      }
    },

    setUp: function(gl) {
      var shader = function(type, source) {
        var s = gl.createShader(type);
        gl.shaderSource(s, source);
        gl.compileShader(s);
        return s;
      };
      var program = gl.createProgram();
      gl.attachShader(program, shader(gl.VERTEX_SHADER,
        'attribute vec2 corner; varying vec2 uv;' +
        'void main() { uv = vec2(corner.x * 0.5 + 0.5, 0.5 - corner.y * 0.5); gl_Position = vec4(corner, 0.0, 1.0); }'));
      gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
        // A phone's mediump tells apart about 2048 rows, fewer than a tall
        // screen has: one texel a pixel needs highp where there is one.
        '#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n' +
        'uniform sampler2D picture; varying vec2 uv;' +
        'void main() { gl_FragColor = vec4(texture2D(picture, uv).bgr, 1.0); }'));
      gl.bindAttribLocation(program, 0, 'corner');
      gl.linkProgram(program);
      if (!gl.getProgramParameter(program, gl.LINK_STATUS) && !gl.isContextLost()) return false;
      gl.useProgram(program);
      gl.uniform1i(gl.getUniformLocation(program, 'picture'), 0);
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
      gl.enableVertexAttribArray(0);
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
      gl.disable(gl.BLEND);
      gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4);
      StarfallGL.texture = gl.createTexture();
      gl.activeTexture(gl.TEXTURE0);
      gl.bindTexture(gl.TEXTURE_2D, StarfallGL.texture);
      // One texel a canvas pixel: nearest keeps the rasteriser's pixels exact.
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      StarfallGL.textureWidth = StarfallGL.textureHeight = 0;
      StarfallGL.gl = gl;
      return true;
    },

    put: function(pixels, width, height, rects, count) {
      if (!StarfallGL.tried) {
        StarfallGL.tried = true;
        if (!StarfallGL.init()) StarfallGL.gl = null;
      }
      var gl = StarfallGL.gl;
      if (!gl) return false;
      StarfallGL.last = [pixels, width, height];
      // Lost: nothing can be drawn now; the restored context gets the whole picture.
      if (StarfallGL.lost || gl.isContextLost()) return true;
      var bytes = HEAPU8.subarray(pixels, pixels + width * height * 4);
      if (StarfallGL.textureWidth !== width || StarfallGL.textureHeight !== height) {
        if (StarfallGL.webgl2) gl.pixelStorei(gl.UNPACK_ROW_LENGTH, 0);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, bytes);
        StarfallGL.textureWidth = width;
        StarfallGL.textureHeight = height;
        gl.viewport(0, 0, width, height);
      } else if (StarfallGL.webgl2) {
        gl.pixelStorei(gl.UNPACK_ROW_LENGTH, width);
        for (var i = 0; i < count; i++) {
          var r = (rects >> 2) + 4 * i;
          var x = HEAP32[r], y = HEAP32[r + 1], w = HEAP32[r + 2], h = HEAP32[r + 3];
          gl.texSubImage2D(gl.TEXTURE_2D, 0, x, y, w, h, gl.RGBA, gl.UNSIGNED_BYTE, HEAPU8, pixels + (y * width + x) * 4);
        }
      } else {
        for (var j = 0; j < count; j++) {
          var q = (rects >> 2) + 4 * j;
          var top = HEAP32[q + 1], rows = HEAP32[q + 3];
          gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, top, width, rows, gl.RGBA, gl.UNSIGNED_BYTE,
                           bytes.subarray(top * width * 4, (top + rows) * width * 4));
        }
      }
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      return true;
    },
  },

  // --- the page --------------------------------------------------------------

  // The back gesture: one history entry of our own, so going back lands on
  // this page again as a popstate (the game's back key) instead of leaving.
  web_page_install__deps: ['$StarfallWeb'],
  web_page_install: function() {
    var push = function() { history.pushState({'starfall': true}, ''); };
    push();
    window.addEventListener('popstate', function() {
      Module['_web_on_back']();
      push();
    });
    var visible = function(shown) { Module['_web_on_visibility'](shown ? 1 : 0); };
    document.addEventListener('visibilitychange', function() { visible(!document.hidden); });
    window.addEventListener('pagehide', function() { visible(false); });
    window.addEventListener('pageshow', function() { if (!document.hidden) visible(true); });
  },

  web_first_frame: function() {
    if (Module['onFirstFrame']) Module['onFirstFrame']();
  },

  // Between frames, when the browser has nothing else to do; at the latest
  // half a second on, so a page busy all along still gets there.
  web_when_idle: function() {
    // The time the browser expects to stay idle (none past the timeout or
    // without idle callbacks): the game fits what it does into it.
    var call = function(deadline) {
      Module['_web_on_idle'](deadline && !deadline.didTimeout ? deadline.timeRemaining() : 0);
    };
    if (typeof requestIdleCallback === 'function') requestIdleCallback(call, {'timeout': 500});
    else setTimeout(call, 20);
  },

  // Analytics never hold up a frame: they are announced, in order, once the
  // task that raised them is done (a console line costs milliseconds on a
  // slow phone while the developer tools listen).
  web_announce_event__deps: ['$StarfallWeb'],
  web_announce_event: function(name) {
    var queued = StarfallWeb.eventsToAnnounce;
    queued.push(UTF8ToString(name));
    if (queued.length > 1) return;
    setTimeout(function() {
      var names = queued.splice(0, queued.length);
      for (var i = 0; i < names.length; i++) {
        console.log('starfall event: ' + names[i]);
        window.dispatchEvent(new CustomEvent('starfall-event', {'detail': {'name': names[i]}}));
      }
    }, 0);
  },

  web_announce_toast: function(text) {
    window.dispatchEvent(new CustomEvent('starfall-toast', {'detail': {'text': UTF8ToString(text)}}));
  },

  // --- sound -----------------------------------------------------------------

  $StarfallAudio__deps: ['$StarfallWeb'],
  $StarfallAudio: {
    context: null,
    unlocked: false,       // a gesture has resumed the context once
    pageVisible: true,
    buffers: {},           // url -> Promise of an AudioBuffer (null when it could not be decoded)
    // Music streams through one media element: decoded whole, as effects
    // are, a minute of it is tens of megabytes of samples, and the decoder
    // hands them to the page in one long task that stalls a frame.
    musicElement: null,
    music: null,           // {name, link}: what the game plays; link is set once its file is here
    musicTurn: 0,          // bumped by every start and stop, so a late file of old music stays silent
    played: [],
    // Effects asked for while their file still decodes start when it is
    // ready, unless they would sound this much later than asked.
    lateEffectSeconds: 0.5,

    start: function() {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      var context = StarfallAudio.context = new Context();
      // Sound starts with the player's first gesture, as phone browsers
      // demand; a browser that would allow it earlier is held to that too,
      // so the game sounds the same everywhere.
      context.suspend().catch(function() {});
      var element = StarfallAudio.musicElement = new Audio();
      // Through the context, the music is held by whatever holds the effects.
      context.createMediaElementSource(element).connect(context.destination);
      var unlock = function() {
        if (!StarfallAudio.pageVisible) return;
        // A finger's press is no gesture yet, its lift is: wait for the
        // event that lets the page play.
        if (navigator.userActivation && !navigator.userActivation.isActive) return;
        // A phone lets a media element play only if it was first played
        // within a gesture: here, whether or not its music has come yet.
        var music = StarfallAudio.music;
        element.play().catch(function() {});
        if (!music || !music.link) element.pause();
        context.resume().then(function() {
          if (context.state !== 'running') return;
          StarfallAudio.unlocked = true;
          StarfallAudio.followMusic();
          ['pointerdown', 'touchend', 'keydown'].forEach(function(type) {
            window.removeEventListener(type, unlock, true);
          });
        }, function() {});
      };
      ['pointerdown', 'touchend', 'keydown'].forEach(function(type) {
        window.addEventListener(type, unlock, true);
      });
    },

    name: function(url) {
      return url.substring(url.lastIndexOf('/') + 1);
    },

    audible: function() {
      return StarfallAudio.unlocked && StarfallAudio.pageVisible;
    },

    load: function(url) {
      if (!StarfallAudio.buffers[url]) {
        var context = StarfallAudio.context;
        StarfallAudio.buffers[url] = StarfallWeb.files()['get'](url).then(function(bytes) {
          // decodeAudioData takes its buffer away: hand it a copy.
          var copy = bytes.slice().buffer;
          return new Promise(function(resolve, reject) { context.decodeAudioData(copy, resolve, reject); });
        }).catch(function(error) {
          console.warn('starfall: cannot play ' + url + ': ' + (error && error.message ? error.message : error));
          return null;
        });
      }
      return StarfallAudio.buffers[url];
    },

    playMusic: function(url, loop) {
      StarfallAudio.stopMusic();
      var turn = ++StarfallAudio.musicTurn;
      var music = StarfallAudio.music = {name: StarfallAudio.name(url), link: null};
      StarfallWeb.files()['get'](url).then(function(bytes) {
        if (turn !== StarfallAudio.musicTurn) return;
        // The file store's copy serves offline as well as online.
        music.link = URL.createObjectURL(new Blob([bytes], {type: 'audio/ogg'}));
        var element = StarfallAudio.musicElement;
        element.loop = loop;
        element.src = music.link;
        StarfallAudio.followMusic();
      }).catch(function(error) {
        console.warn('starfall: cannot play ' + url + ': ' + (error && error.message ? error.message : error));
      });
    },

    // Plays the music while sound may be heard, pauses it otherwise.
    followMusic: function() {
      var music = StarfallAudio.music;
      if (!music || !music.link) return;
      var element = StarfallAudio.musicElement;
      if (StarfallAudio.audible()) element.play().catch(function() {});
      else element.pause();
    },

    stopMusic: function() {
      StarfallAudio.musicTurn++;
      var music = StarfallAudio.music;
      StarfallAudio.music = null;
      if (!music || !music.link) return;
      var element = StarfallAudio.musicElement;
      element.pause();
      element.removeAttribute('src');
      element.load();
      URL.revokeObjectURL(music.link);
    },

    playEffect: function(url, loop, pitch, pan, gain) {
      var context = StarfallAudio.context;
      if (!context || !StarfallAudio.unlocked || context.state !== 'running') return;
      var asked = context.currentTime;
      StarfallAudio.load(url).then(function(buffer) {
        if (!buffer || context.state !== 'running') return;
        if (context.currentTime - asked > StarfallAudio.lateEffectSeconds) return;
        var source = context.createBufferSource();
        source.buffer = buffer;
        source.loop = loop;
        source.playbackRate.value = pitch;
        var volume = context.createGain();
        volume.gain.value = gain;
        var last = volume;
        source.connect(volume);
        if (context.createStereoPanner) {
          var panner = context.createStereoPanner();
          panner.pan.value = pan;
          volume.connect(panner);
          last = panner;
        }
        last.connect(context.destination);
        source.onended = function() { source.disconnect(); };
        source.start();
        StarfallAudio.played.push(StarfallAudio.name(url));
      });
    },
  },

  web_audio_start__deps: ['$StarfallAudio'],
  web_audio_start: function() {
    StarfallAudio.start();
    Module['starfallAudio'] = {
      get 'contextState'() { return StarfallAudio.context ? StarfallAudio.context.state : 'unavailable'; },
      'played': StarfallAudio.played,
      get 'music'() { return StarfallAudio.music ? StarfallAudio.music.name : null; },
      // Seconds of the music heard so far: it moves only while it plays.
      get 'musicTime'() {
        var music = StarfallAudio.music;
        return music && music.link ? StarfallAudio.musicElement.currentTime : 0;
      },
    };
  },

  web_audio_preload__deps: ['$StarfallAudio', '$StarfallWeb'],
  web_audio_preload: function(path) {
    if (StarfallAudio.context) StarfallAudio.load(StarfallWeb.url(path));
  },

  web_audio_play_music__deps: ['$StarfallAudio', '$StarfallWeb'],
  web_audio_play_music: function(path, loop) {
    if (StarfallAudio.context) StarfallAudio.playMusic(StarfallWeb.url(path), !!loop);
  },

  web_audio_stop_music__deps: ['$StarfallAudio'],
  web_audio_stop_music: function() {
    if (StarfallAudio.context) StarfallAudio.stopMusic();
  },

  web_audio_play_effect__deps: ['$StarfallAudio', '$StarfallWeb'],
  web_audio_play_effect: function(path, loop, pitch, pan, gain) {
    StarfallAudio.playEffect(StarfallWeb.url(path), !!loop, pitch, pan, gain);
  },

  // A hidden page is silent, as a phone's game in the background.
  web_audio_page_visible__deps: ['$StarfallAudio'],
  web_audio_page_visible: function(visible) {
    StarfallAudio.pageVisible = !!visible;
    var context = StarfallAudio.context;
    if (!context) return;
    if (!visible) context.suspend().catch(function() {});
    else if (StarfallAudio.unlocked) context.resume().catch(function() {});
    StarfallAudio.followMusic();
  },
};

mergeInto(LibraryManager.library, LibraryStarfallWeb);
