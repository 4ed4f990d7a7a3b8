#!/bin/sh
# Runs a command where no Java runtime is reachable: in a mount namespace of
# its own whose /usr/lib/jvm is an empty folder (the links Debian keeps in
# /usr/bin and /etc/alternatives then lead nowhere), without JAVA_HOME and
# JRE_HOME. Nothing outlives the command.
# Usage: run_without_java.sh COMMAND [ARG...]
set -eu
if [ "${1:-}" != --in-namespace ]; then
  # A user namespace stands in for root where the caller is not root.
  if [ "$(id -u)" -eq 0 ]; then as_root=; else as_root=--map-root-user; fi
  exec unshare $as_root --mount --propagation private -- "$0" --in-namespace "$@"
fi
shift
if [ -d /usr/lib/jvm ]; then mount -t tmpfs tmpfs /usr/lib/jvm; fi
exec env -u JAVA_HOME -u JRE_HOME "$@"
