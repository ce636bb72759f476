'use strict';
// Drive C: of one run of the page (conio/web/web_disk.cpp): a root, the
// working directory, that holds the page's files by name as they are at each
// look (FILES, a Map of name to Blob). A file is read when the program reads
// it, a piece at a time, and only that piece is kept.
function kavlornPageDisk(files) {
  // A refusal is -2 - its cause (HostCause, conio/host/host_errors.h).
  const NOT_FOUND = -2;
  const ACCESS_DENIED = -4;
  // A read fetches this much of a file at a time, and keeps no more.
  const PIECE_BYTES = 65536;
  const names = new TextEncoder();
  const texts = new TextDecoder('utf-8', {fatal: true});
  // The root's name for a path, '' for the root, null for anything deeper
  // or a path that no name of the page spells.
  const nameOf = (path) => {
    if (path[0] !== 0x2f) return null;
    try {
      const name = texts.decode(path.subarray(1)).replace(/\/$/, '');
      return name.includes('/') ? null : name;
    } catch {
      return null;
    }
  };
  const handles = new Map();
  let nextHandle = 3;
  let listing = null;
  let listedName = null;
  const keep = (file, device) => {
    handles.set(nextHandle, {file, device, at: 0, piece: new Uint8Array(0), pieceAt: 0, failed: false});
    return nextHandle++;
  };
  return {
    workingDirectory: () => '/',
    kind(path) {
      const name = nameOf(path);
      if (name === '') return 1;
      return name !== null && files.has(name) ? 2 : 0;
    },
    listStart(path) {
      if (nameOf(path) !== '') return false;
      listing = files.keys();
      return true;
    },
    listNext() {
      const next = listing.next();
      if (next.done) return -1;
      listedName = names.encode(next.value);
      return listedName.length;
    },
    listedName: () => listedName,
    listEnd() {
      listing = listedName = null;
    },
    open(path) {
      const name = nameOf(path);
      if (name === '') return ACCESS_DENIED;
      if (name === null || !files.has(name)) return NOT_FOUND;
      return keep(files.get(name), false);
    },
    // Nothing reads the keys as data: a device of no bytes.
    openKeyboard: () => keep(new Blob([]), true),
    isDevice: (handle) => handles.get(handle).device,
    read(handle, into) {
      const open = handles.get(handle);
      if (open.failed) return ACCESS_DENIED;
      if (open.at >= open.file.size) return 0;
      const from = open.at - open.pieceAt;
      if (from >= open.piece.length) return -1;
      const count = Math.min(into.length, open.piece.length - from);
      into.set(open.piece.subarray(from, from + count));
      open.at += count;
      return count;
    },
    // A file the browser can no longer read (changed or gone from the
    // user's disk) fails its read.
    async fetchPiece(handle) {
      const open = handles.get(handle);
      try {
        open.piece = new Uint8Array(await open.file.slice(open.at, open.at + PIECE_BYTES).arrayBuffer());
        open.pieceAt = open.at;
      } catch {
        open.failed = true;
      }
    },
    close(handle) {
      handles.delete(handle);
      return 0;
    },
  };
}
