# Shared by the benchmark scripts (sourced, never run): a work folder removed
# at the end, a home of its own so the user's settings, log and running
# Norvale are never touched, and the median of repeated runs.

# Points HOME and the XDG folders into the folder $1 (made if missing).
bench_home() {
  export HOME=$1
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
  export XDG_RUNTIME_DIR=$HOME/runtime
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# Makes $work (a temporary folder named after $1, removed on exit) with a
# home inside it. Files written from here on are the user's alone (umask
# 022): Norvale reads a profiles.txt in its working folder only then.
bench_work_folder() {
  umask 022
  work=$(mktemp -d "${TMPDIR:-/tmp}/norvale-$1-XXXXXX")
  trap 'rm -rf -- "$work"' EXIT
  bench_home "$work/home"
}

now_ns() { date +%s%N; }

# The line with the median first field of the lines on standard input.
median_line() { sort -n -k1,1 | awk '{ a[NR] = $0 } END { print a[int((NR + 1) / 2)] }'; }

# Runs a command $repeats times and prints the median line of its output.
repeat() {
  local r
  for ((r = 0; r < repeats; r++)); do "$@"; done | median_line
}

# Chooses the batch benchmarks' small, fast target: H.264 at 480x360,
# 500 kbit/s.
bench_small_target() {
  manufacturer="Android"
  device="Android phone (older, SD)"
  kbps=500
  resolution=480x360
}

# bench_clip FILE SECONDS HZ: a source clip as the batch benchmarks use them,
# 640x360 at 25 fps with a tone of HZ, MPEG-4 + MP2 in AVI.
bench_clip() {
  ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=640x360:rate=25:duration=$2" \
    -f lavfi -i "sine=frequency=$3:duration=$2" -shortest -c:v mpeg4 -q:v 4 -c:a mp2 "file:$1"
}

# Runs the argument vector stored NUL-separated in the file $1 (as
# bench_profile_args prints what a worker would run), quietly.
run_argv() {
  local argv
  mapfile -d '' -t argv <"$1"
  "${argv[@]}" >/dev/null 2>&1
}

# bench_trivial_world NAME BUILT: a work folder (bench_work_folder NAME) in
# which jobs cost nothing: the program BUILT copied into it (the probe
# helper is looked for beside the program), a converter that writes one
# byte, a norvale-probe that describes every file as a 1 s clip, $jobs
# one-byte clips in clips/, and a profile "Bench|Trivial" in the working
# folder, which is then $work. With BENCH_COUNTS set, each stand-in adds a
# byte to a count file there (appends of one byte never mix). Sets $norvale.
bench_trivial_world() {
  bench_work_folder "$1"
  mkdir -p "$work/stubs" "$work/clips" "$work/program"
  norvale=$work/program/norvale
  cp "$2" "$norvale"
  cat >"$work/stubs/benchconv" <<'SH'
#!/bin/sh
[ -z "$BENCH_COUNTS" ] || printf c >>"$BENCH_COUNTS/conversions"
eval "last=\${$#}"
printf x >"${last#file:}"
SH
  # The probe helper's protocol: a path ended by a NUL byte in, a length
  # line and that many bytes of JSON out.
  cat >"$work/program/norvale-probe" <<'SH'
#!/bin/bash
json='{"streams":[{"index":0,"codec_type":"video","codec_name":"h264","profile":"High","width":640,"height":360,"pix_fmt":"yuv420p","r_frame_rate":"25/1","avg_frame_rate":"25/1"}],"format":{"format_name":"mov,mp4,m4a,3gp,3g2,mj2","duration":"1.000000","size":"1","bit_rate":"8"}}'
while IFS= read -r -d '' path; do
  [ -z "$BENCH_COUNTS" ] || printf p >>"$BENCH_COUNTS/probes"
  printf '%d\n%s' "${#json}" "$json"
done
SH
  chmod +x "$work/stubs/benchconv" "$work/program/norvale-probe"
  export PATH=$work/stubs:$PATH
  # A profile of the working directory wins over the shipped ones.
  cd "$work"
  printf '%s\n' 'Bench|Trivial|mp4|H.264|AAC|1000|*640x360||benchconv|-i file:@INPUT@ file:@OUTPUT@||' >profiles.txt
  local i
  for ((i = 1; i <= jobs; i++)); do printf 'x' >"clips/clip$i.avi"; done
}
