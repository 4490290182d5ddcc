#!/bin/sh
# run_i386.sh PROGRAM [ARG...]: runs PROGRAM, and every 32-bit x86 program it
# starts, under qemu-i386 on a kernel that refuses 32-bit code. qemu-i386 is
# registered with binfmt_misc only inside a user and mount namespace of this
# command's own: registered for the whole machine it would also catch wine32,
# which hangs under qemu. The F flag opens qemu now, so the namespace's view of
# the files does not matter later.
set -eu
qemu=${VELMORA_QEMU_I386:-/usr/bin/qemu-i386}
export VELMORA_EMULATOR=qemu-i386
exec unshare --user --map-root-user --mount sh -c '
  qemu=$1
  shift
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  magic="\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00"
  mask="\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff"
  printf "%s\n" ":qemu-i386:M::$magic:$mask:$qemu:F" >/proc/sys/fs/binfmt_misc/register
  exec "$@"' run_i386 "$qemu" "$@"
