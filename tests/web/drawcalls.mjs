// Shared by the browser cases and the idle measure.
// The canvas's WebGL calls that draw (or clear), counted where the page's context is made.
export const kCountDrawCalls = `(() => {
  window.kbDrawCalls = 0;
  const get = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...a) {
    const gl = get.apply(this, a);
    if (gl && !gl.kbCounted && /webgl/.test(String(a[0]))) {
      gl.kbCounted = true;
      for (const m of ["drawArrays", "drawElements", "clear"]) {
        const f = gl[m].bind(gl);
        gl[m] = (...x) => { window.kbDrawCalls++; return f(...x); };
      }
    }
    return gl;
  };
})();`;
