#!/usr/bin/env bash
# Builds the Debian package from a finished build folder, unpacks it into a temporary root (nothing is
# installed on this machine) and checks it as a user's system would see it: the layout, the verdicts of
# the validators, and an unattended run of the program started through its bin/ link.
# Usage: package_test.sh BUILD_FOLDER VERSION
# Exit status: 0 when every check passed, 1 when one failed, 77 (skipped) when a tool is missing.
set -uo pipefail
build=$(cd "$1" && pwd)
version=$2
id=com.quorlansoftware.TesselBackup

missing=()
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli systemd-analyze man lexgrog \
  lintian gzip; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "skipped: the packaging tools are missing: ${missing[*]} (scripts/install-deps.sh package package-check)"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tessel-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# check WHAT COMMAND...: the command must succeed and say nothing (validators report by their output).
check_silent() {
  local what=$1 output status
  shift
  output=$("$@" 2>&1)
  status=$?
  if [ $status -ne 0 ] || [ -n "$output" ]; then
    fail "$what (status $status)"
    printf '%s\n' "$output" >&2
  fi
}

# The package, as `make package` makes it.
arch=$(dpkg --print-architecture)
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack could not build the package"
  exit 1
fi
deb="$work/out/tesselbackup_${version}_${arch}.deb"
if [ ! -f "$deb" ]; then
  fail "no $(basename "$deb"); cpack made: $(cd "$work/out" && ls ./*.deb 2>/dev/null)"
  exit 1
fi

# Control fields: the libraries' packages come from dpkg-shlibdeps; no maintainer scripts, so that
# removing the package leaves nothing behind.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tesselbackup ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" == *"<"*"@"*">" ]] || fail "Maintainer: $(field Maintainer)"
for library in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6dbus6; do
  [[ ", $(field Depends)," == *", $library ("* ]] || fail "Depends lacks $library: $(field Depends)"
done
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 2 ] || fail "no extended description"
# A Wayland session runs the windows natively only with Qt's Wayland platform.
[[ ", $(field Recommends)," == *", qt6-wayland,"* ]] || fail "Recommends lacks qt6-wayland: $(field Recommends)"
dpkg-deb -e "$deb" "$work/control"
control_files=$(cd "$work/control" && ls | tr '\n' ' ')
[ "$control_files" = "control md5sums " ] || fail "control files besides control and md5sums: $control_files"

# Layout.
root="$work/root"
dpkg-deb -x "$deb" "$root"
usr="$root/usr"
program="$usr/lib/tesselbackup/tesselbackup"
outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "files outside /usr: $outside"
if [ -f "$program" ] && [ ! -L "$program" ] && [ -x "$program" ]; then
  [ "$(head -c 4 "$program" | od -An -c | tr -d ' ')" = "177ELF" ] || fail "$program is not an ELF file"
else
  fail "no executable file $program"
fi
if [ -L "$usr/bin/tesselbackup" ]; then
  link=$(readlink "$usr/bin/tesselbackup")
  [ "$link" = ../lib/tesselbackup/tesselbackup ] || fail "bin/tesselbackup points to $link"
else
  fail "bin/tesselbackup is not a symbolic link"
fi
for file in "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
  "share/icons/hicolor/scalable/apps/$id.svg" "share/icons/hicolor/48x48/apps/$id.png" \
  "share/icons/hicolor/256x256/apps/$id.png" share/man/man1/tesselbackup.1.gz \
  "lib/systemd/user/tesselbackup@.service" "lib/systemd/user/tesselbackup@.timer" \
  share/doc/tesselbackup/copyright share/doc/tesselbackup/changelog.gz share/doc/tesselbackup/README.md \
  lib/tesselbackup/Quortessel_help.html; do
  [ -f "$usr/$file" ] || fail "missing /usr/$file"
done
# PNG width and height: the big-endian words at offsets 16 and 20.
for size in 48 256; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || continue
  dimensions=$(od -An -tu1 -j16 -N8 "$png" | awk '{print ($3*256+$4) "x" ($7*256+$8)}')
  [ "$dimensions" = "${size}x${size}" ] || fail "$(basename "$png") at ${size}x${size} is $dimensions"
done
# Compressed as Debian wants: best compression, no name and no time stamp in the gzip header.
for gz in "$usr/share/man/man1/tesselbackup.1.gz" "$usr/share/doc/tesselbackup/changelog.gz"; do
  [ -f "$gz" ] || continue
  gzip -t "$gz" || fail "$gz is damaged"
  header=$(od -An -tu1 -N8 "$gz" | tr -s ' ')
  [ "$header" = " 31 139 8 0 0 0 0 0" ] || fail "$gz carries a name or time stamp: $header"
done

# `make install` installs the same layout under its prefix, the service naming the program there.
prefix="$work/prefix"
if cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  tree() { (cd "$1" && find . -mindepth 1 -printf '%y %P %l\n' | sort); }
  [ "$(tree "$prefix")" = "$(tree "$usr")" ] ||
    fail "make install and the package differ: $(diff <(tree "$prefix") <(tree "$usr") | tr '\n' ' ')"
  grep -q "^ExecStart=\"$prefix/bin/tesselbackup\" \"%I\" QUITPROGRAM$" \
    "$prefix/lib/systemd/user/tesselbackup@.service" || fail "the installed service does not name $prefix/bin"
else
  cat "$work/install.log" >&2
  fail "cmake --install"
fi

# The licence: GPL-3.0-or-later in the machine-readable copyright file (its text is the system's own
# copy), in the metadata, and the full text in the source tree's LICENSE.
copyright="$usr/share/doc/tesselbackup/copyright"
source_tree=$(cd "$(dirname "$0")/../.." && pwd)
if [ -f "$copyright" ]; then
  head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
  [ "$(grep -c '^License: GPL-3+$' "$copyright")" -ge 2 ] || fail "the copyright file does not license the files GPL-3+"
  grep -q '"/usr/share/common-licenses/GPL-3"' "$copyright" || fail "the copyright file does not name the GPL-3 text"
  grep -q '^Upstream-Name: Tessel Backup$' "$copyright" || fail "the copyright file has no Upstream-Name"
fi
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$usr/share/metainfo/$id.metainfo.xml" ||
  fail "the metadata does not give the project licence GPL-3.0-or-later"
if [ -f /usr/share/common-licenses/GPL-3 ]; then
  cmp -s "$source_tree/LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the full text of the GPL 3"
fi
grep -q 'GNU General Public License' "$usr/lib/tesselbackup/Quortessel_help.html" ||
  fail "the manual does not name the licence"
# User timers run while the user is logged out only with lingering, which the manual page must say.
gzip -dc "$usr/share/man/man1/tesselbackup.1.gz" | grep -q 'enable\\-linger' ||
  fail "the manual page does not mention loginctl enable-linger"

# The desktop entry, the metadata and the icon name agree, and the validators pass them.
desktop="$usr/share/applications/$id.desktop"
metainfo="$usr/share/metainfo/$id.metainfo.xml"
check_silent "desktop-file-validate" desktop-file-validate "$desktop"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's icon is not $id"
grep -qx "Exec=tesselbackup" "$desktop" || fail "the desktop entry does not start tesselbackup"
grep -qx "Categories=Utility;Archiving;" "$desktop" || fail "the desktop entry's categories"
appstream_output=$(appstreamcli validate --no-net "$metainfo" 2>&1) ||
  fail "appstreamcli validate: $appstream_output"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch $id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata has no release $version"
grep -q "<screenshot type=\"default\">" "$metainfo" || fail "the metadata has no screenshot"

# The manual page renders without a warning and has a NAME line for the manual's index.
man_warnings() { LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null; }
check_silent "man reports warnings" man_warnings "$usr/share/man/man1/tesselbackup.1.gz"
lexgrog "$usr/share/man/man1/tesselbackup.1.gz" | grep -q 'tesselbackup - ' || fail "lexgrog finds no NAME line"

# The units, verified as the user's systemd would load them; the service must name the program as
# installed, so the copies checked here name the unpacked one instead. An instance with a blank in its
# name is checked too.
units="$work/units"
mkdir -p "$units" && cp "$usr/lib/systemd/user/"* "$units/"
grep -q '^ExecStart="/usr/bin/tesselbackup" "%I" QUITPROGRAM$' "$units/tesselbackup@.service" ||
  fail "the service does not run /usr/bin/tesselbackup \"%I\" QUITPROGRAM"
sed -i "s#\"/usr/bin/tesselbackup\"#\"$usr/bin/tesselbackup\"#" "$units/tesselbackup@.service"
mkdir -m 0700 "$work/runtime"
for instance in Documents 'My\x20Docs'; do
  check_silent "systemd-analyze verify $instance" env XDG_RUNTIME_DIR="$work/runtime" \
    MANPATH="$usr/share/man" systemd-analyze --user verify "$units/tesselbackup@$instance.timer" \
    "$units/tesselbackup@$instance.service"
done

# lintian: no error and no warning (informational tags are allowed), and none of its hardening tags,
# whatever their level: the program is built as the distribution builds its own.
if ! lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1; then
  fail "lintian"
  grep -v 'running with root privileges' "$work/lintian.log" >&2
fi
if grep -q 'hardening-' "$work/lintian.log"; then
  fail "lintian finds the program without the distribution's hardening"
  grep 'hardening-' "$work/lintian.log" >&2
fi

# The unpacked program, started by its link without a display, on a small tree. First with a usable
# configuration folder: it runs, and nothing is written beside the program.
mkdir -p "$work/source/sub" "$work/home"
printf 'alpha' >"$work/source/a.txt"
printf 'beta' >"$work/source/sub/b.txt"
settings() {
  printf '[Interface]\r\nCheckedGroups=\r\n[Group0]\r\n'
  printf 'Item0=Title: Demo; ExecuteFile: 0; Source: ; Dest: ; Enabled: 1; Recurse: 1; KeepPreviousVersions: 0; CopyType: 0; PropagateDeletions: 0;\r\n'
  printf 'Item1=Title: Sample tree; ExecuteFile: 0; Source: %s; Dest: %s; Enabled: 1; Recurse: 1; KeepPreviousVersions: 0; CopyType: 0; PropagateDeletions: 0;\r\n' \
    "$work/source" "$work/destination"
}
run_program() { # XDG_CONFIG_HOME; output in $work/stdout and $work/stderr
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" XDG_CONFIG_HOME="$1" \
    XDG_RUNTIME_DIR="$work/runtime" timeout 120 "$usr/bin/tesselbackup" Demo QUITPROGRAM \
    >"$work/stdout" 2>"$work/stderr"
}
summary='Backed up Group "Demo" - 2 files copied, 0 skipped, 0 failed.'
expect_copied() { # WHAT STATUS
  [ "$2" -eq 0 ] || fail "$1: exit status $2; $(cat "$work/stderr")"
  grep -qF "$summary" "$work/stdout" || fail "$1: no summary on standard output: $(cat "$work/stdout")"
  [ "$(cat "$work/destination/source/a.txt" 2>/dev/null)" = alpha ] || fail "$1: a.txt was not copied"
  [ "$(cat "$work/destination/source/sub/b.txt" 2>/dev/null)" = beta ] || fail "$1: b.txt was not copied"
}
if [ -x "$program" ]; then
  before=$(ls -A "$usr/lib/tesselbackup")
  mkdir -p "$work/config/QuorlanSoftware/TesselBackup"
  settings >"$work/config/QuorlanSoftware/TesselBackup/backupdata.ini"
  run_program "$work/config"
  expect_copied "run with a configuration folder" $?
  grep -qF "$summary" "$work/config/QuorlanSoftware/TesselBackup/BACKUPLOG.TXT" ||
    fail "the backup log in the configuration folder lacks the run"
  [ "$(ls -A "$usr/lib/tesselbackup")" = "$before" ] || fail "files were written beside the program"

  # Then with no configuration folder to be had (a file stands in its way): the program keeps its
  # files in its program folder, which it must have found through the link.
  rm -rf "$work/destination"
  printf 'not a folder' >"$work/config-file"
  settings >"$usr/lib/tesselbackup/backupdata.ini"
  run_program "$work/config-file"
  expect_copied "run with the settings in the program folder" $?
  grep -qF "$summary" "$usr/lib/tesselbackup/BACKUPLOG.TXT" ||
    fail "no backup log in the program folder: the program folder was not found through the link"
  [ "$(ls -A "$usr/bin")" = tesselbackup ] || fail "files were written beside the link: $(ls -A "$usr/bin")"
fi

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$deb") checked"
