#!/usr/bin/env bash
# Succeeds when the program can show its windows here: a display for the Qt
# platform it would use (QT_QPA_PLATFORM, else X11 or Wayland). Otherwise
# says what is missing and how to give a display, and fails. Sourced by
# run.sh before it builds anything; may also be run alone.
kb_need_display() {
  local platforms="${QT_QPA_PLATFORM:-}" platform
  local -a list
  if [ -z "$platforms" ]; then
    [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] && return 0
  else
    # A list such as "wayland;xcb" is tried in turn; options follow a colon.
    IFS=';' read -r -a list <<<"$platforms"
    for platform in "${list[@]}"; do
      case "${platform%%:*}" in
        xcb) [ -n "${DISPLAY:-}" ] && return 0 ;;
        wayland*) [ -n "${WAYLAND_DISPLAY:-}" ] && return 0 ;;
        "") ;;
        *) return 0 ;; # offscreen, vnc, eglfs, ...: no display server needed
      esac
    done
  fi
  {
    echo "Kestrabel 3 needs a display to show its windows, and none is set here"
    echo "(DISPLAY=\"${DISPLAY:-}\", WAYLAND_DISPLAY=\"${WAYLAND_DISPLAY:-}\", QT_QPA_PLATFORM=\"$platforms\")."
    echo "Start it from a desktop session, or give it a virtual display:"
    echo "  xvfb-run -a scripts/run.sh [file]"
  } >&2
  return 1
}
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  kb_need_display
fi
