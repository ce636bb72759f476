// The real disk under node, for conio/web/web_disk.cpp: each look-up, listing,
// open and read is node's synchronous fs call at the moment the program
// asks, so nothing is copied at start and every name is found as on the
// host, its bytes unchanged (paths cross as Buffers, never as text).
// NAP waits a moment for a device that has no byte yet.
function kavlornNodeDisk(nap) {
  const fs = require('fs');

  // The causes of HostCause (conio/host/host_errors.h), by their order; a
  // refusal is -2 - cause. Node gives the host's errno by its name.
  const CAUSES = {
    ENOENT: 0, ENOTDIR: 1, EACCES: 2, EPERM: 2, EISDIR: 2, EBUSY: 3, ETXTBSY: 3, EAGAIN: 3,
    EROFS: 4, ENXIO: 5, ENODEV: 5, ENOTTY: 5, EBADF: 5, ENOMEDIUM: 6, ETIMEDOUT: 6,
    EMEDIUMTYPE: 7, EIO: 10,
  };
  const OTHER_CAUSE = 11;
  const refusal = (error) => -2 - (CAUSES[error.code] ?? OTHER_CAUSE);

  const handles = new Map();  // handle -> {fd (null for the keyboard), device}
  let nextHandle = 3;
  let listing = null;
  let listed = null;

  function keep(fd, device) {
    const handle = nextHandle++;
    handles.set(handle, {fd, device});
    return handle;
  }

  return {
    workingDirectory: () => process.cwd(),
    kind(path) {
      try {
        return fs.statSync(Buffer.from(path)).isDirectory() ? 1 : 2;
      } catch (error) {
        return error.code === 'ENOENT' || error.code === 'ENOTDIR' ? 0 : 3;
      }
    },
    // One entry at a time: a directory of any size takes no memory of its
    // own.
    listStart(path) {
      try {
        listing = fs.opendirSync(Buffer.from(path), {encoding: 'buffer'});
        return true;
      } catch {
        return false;
      }
    },
    listNext() {
      try {
        const entry = listing.readSync();
        if (entry === null) return -1;
        listed = entry.name;
        return listed.length;
      } catch {
        return -2;
      }
    },
    listedName: () => listed,
    listEnd() {
      listing.closeSync();
      listing = listed = null;
    },
    open(path) {
      let fd;
      try {
        fd = fs.openSync(Buffer.from(path), fs.constants.O_RDONLY | fs.constants.O_NOCTTY);
      } catch (error) {
        return refusal(error);
      }
      try {
        const stat = fs.fstatSync(fd);
        if (stat.isDirectory()) throw Object.assign(new Error('a directory'), {code: 'EISDIR'});
        return keep(fd, stat.isCharacterDevice() || stat.isFIFO() || stat.isSocket());
      } catch (error) {
        fs.closeSync(fd);
        return refusal(error);
      }
    },
    openKeyboard: () => keep(null, true),
    isDevice: (handle) => handles.get(handle).device,
    read(handle, into) {
      const {fd} = handles.get(handle);
      if (fd === null) return 0;
      for (;;) {
        try {
          return fs.readSync(fd, into, 0, into.length, null);
        } catch (error) {
          if (error.code === 'EAGAIN') {
            nap();
            continue;
          }
          return refusal(error);
        }
      }
    },
    // Every read is answered at once.
    fetchPiece: async () => {},
    close(handle) {
      const {fd} = handles.get(handle);
      handles.delete(handle);
      if (fd === null) return 0;
      try {
        fs.closeSync(fd);
        return 0;
      } catch (error) {
        return refusal(error);
      }
    },
  };
}
