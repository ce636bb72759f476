'use strict';
// A link that carries the files on drive C: in its fragment, which never
// reaches a server: "#files", then "&NAME=BYTES" for each file, NAME
// percent-encoded and BYTES in base64url without padding. A link is outside
// input: it is decoded strictly, whole, before any file of it is added, and
// its names and bytes are only ever data.
const kavlornShareLink = (() => {
  const PREFIX = 'files';
  const MAX_BYTES = 64 * 1024;  // the files' bytes, all together
  const MAX_LINK = 128 * 1024;  // the fragment's characters
  const MAX_NAME = 255;

  function toBase64url(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // Only the canonical form is taken: any other (stray bits after the last
  // byte, a length no bytes give) is malformed.
  function fromBase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) throw new Error('bytes that are not base64url');
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    if (toBase64url(bytes) !== text) throw new Error('bytes that are not base64url');
    return bytes;
  }

  function checkName(name) {
    if (!name || name.length > MAX_NAME || name === '.' || name === '..' || /[\x00-\x1f\x7f/\\]/.test(name)) {
      throw new Error('a file name that cannot be on drive C:');
    }
  }

  // The files of FRAGMENT (location.hash without its "#"): [[name, bytes], ...].
  function filesOf(fragment) {
    if (fragment.length > MAX_LINK) throw new Error(`longer than a link can be (${MAX_LINK} characters)`);
    const [prefix, ...parts] = fragment.split('&');
    if (prefix !== PREFIX) throw new Error('not a link to files');
    const files = new Map();
    let total = 0;
    for (const part of parts) {
      const match = /^([^=]+)=([^=]*)$/.exec(part);
      if (!match) throw new Error('an entry that is not NAME=BYTES');
      let name;
      try {
        name = decodeURIComponent(match[1]);
      } catch {
        throw new Error('a file name that is not percent-encoded text');
      }
      checkName(name);
      if (files.has(name)) throw new Error(`the file ${name} twice`);
      const bytes = fromBase64url(match[2]);
      total += bytes.length;
      if (total > MAX_BYTES) throw new Error('more than 64 KB of files');
      files.set(name, bytes);
    }
    return [...files];
  }

  // The fragment for ENTRIES, [[name, bytes], ...].
  function fragmentOf(entries) {
    const total = entries.reduce((sum, [, bytes]) => sum + bytes.length, 0);
    if (total > MAX_BYTES) throw new Error(`the files hold ${Math.ceil(total / 1024)} KB, more than a link carries (64 KB)`);
    for (const [name] of entries) checkName(name);
    const fragment = [PREFIX, ...entries.map(([name, bytes]) => `${encodeURIComponent(name)}=${toBase64url(bytes)}`)].join('&');
    if (fragment.length > MAX_LINK) throw new Error(`the link would be longer than ${MAX_LINK} characters`);
    return fragment;
  }

  // Adds the files of the page's own link with ADD_FILE, all or none, and
  // makes BUTTON copy a link to the files of DISK (a Map of name to bytes,
  // each a Uint8Array or a Blob).
  function install(button, disk, addFile, notify) {
    const fragment = location.hash.slice(1);
    if (fragment) {
      try {
        const files = filesOf(fragment);
        for (const [name, bytes] of files) addFile(name, bytes);
        notify(`The link's ${files.length === 1 ? 'file is' : `${files.length} files are`} on drive C:.`);
      } catch (error) {
        // Whatever stops the decoding, nothing of the link is on the disk yet.
        notify(`The link was refused, no file of it added: ${error.message}.`);
      }
    }
    // A link pasted into this tab changes only the fragment: start afresh from it.
    addEventListener('hashchange', () => location.reload());
    button.addEventListener('click', async () => {
      try {
        const entries = await Promise.all([...disk].map(async ([name, bytes]) =>
          [name, new Uint8Array(await new Response(bytes).arrayBuffer())]));
        const link = location.href.split('#')[0] + '#' + fragmentOf(entries);
        await navigator.clipboard.writeText(link);
        notify(`A link to the ${entries.length} files on drive C: is copied.`);
      } catch (error) {
        notify(`No link: ${error.message}.`);
      }
    });
  }

  return {filesOf, fragmentOf, install};
})();
