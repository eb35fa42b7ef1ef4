# shellcheck shell=bash
# Uses root (the repository's top folder) from the script that sources it.
# shellcheck disable=SC2154,SC2034
# A Slurm of one node, this machine, for the scripts that run the recipe of
# docs/scale-out.md (scripts/slurm-test.sh, bench/slurm_vs_jobs.sh): sourced,
# never run. munged, slurmctld and slurmd run as root with their key,
# configuration, state and logs in a temporary folder, on a random port, and
# are stopped, with any job left, by slurm_local_down.
#
# slurm_local_up: starts them; sets work (the folder, with run/ and home/ in
# it) and exports SLURM_CONF. Returns 1 with slurm_local_error set when they
# cannot be started (not root, packages missing, a daemon that does not
# come up).
# slurm_local_down: stops every daemon slurm_local_up started and removes
# the folder.

slurm_local_pids=()

slurm_local_down() {
  local pid i
  [[ -n ${work:-} ]] || return 0
  # Jobs first, so slurmd does not leave their processes behind.
  if [[ -f $work/slurm.conf ]]; then
    scancel --full --quiet --user=root 2>/dev/null || true
    for ((i = 0; i < 100; i++)); do
      [[ -z $(squeue -h 2>/dev/null) ]] && break
      sleep 0.1
    done
  fi
  for pid in "${slurm_local_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${slurm_local_pids[@]}"; do
    for ((i = 0; i < 100; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  slurm_local_pids=()
  # slurmd's step daemons end on their own shortly after it.
  for ((i = 0; i < 50; i++)); do
    pgrep -x slurmstepd >/dev/null || break
    sleep 0.1
  done
  rm -rf -- "$work"
}

slurm_local_up() {
  local i socket node cpus memory port state
  slurm_local_error=
  if [[ $(id -u) -ne 0 ]]; then
    slurm_local_error="munged, slurmctld and slurmd are started as root"
    return 1
  fi
  if ! "$root/scripts/setup.sh" slurm-wlm munge jq >/dev/null; then
    slurm_local_error="slurm-wlm and munge could not be installed"
    return 1
  fi
  work=$(mktemp -d "${TMPDIR:-/tmp}/norvale-slurm-XXXXXX")
  chmod 700 "$work"

  # munge: its key, socket, seed and log in the work folder.
  mkdir -m 700 "$work/munge"
  mungekey --create --keyfile="$work/munge/munge.key" >/dev/null 2>&1 ||
    dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
  chmod 600 "$work/munge/munge.key"
  socket=$work/munge/munge.socket
  munged --foreground --force --key-file="$work/munge/munge.key" --socket="$socket" \
    --pid-file="$work/munge/munged.pid" --seed-file="$work/munge/munged.seed" \
    --log-file="$work/munge/munged.log" >/dev/null 2>&1 &
  slurm_local_pids+=($!)
  for ((i = 0; i < 50; i++)); do
    [[ -S $socket ]] && break
    sleep 0.1
  done
  if [[ ! -S $socket ]]; then
    slurm_local_error="munged did not start: $(tail -3 "$work/munge/munged.log" 2>/dev/null)"
    return 1
  fi

  # Slurm: one node, this machine, with its CPUs and memory.
  node=$(hostname -s)
  cpus=$(nproc)
  memory=$(awk '/^MemTotal:/ { print int($2 / 1024 * 0.8) }' /proc/meminfo)
  port=$((20000 + RANDOM % 20000))
  mkdir -p "$work/state" "$work/spool" "$work/run" "$work/home"
  cat >"$work/slurm.conf" <<CONF
ClusterName=norvaletest
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SwitchType=switch/none
MpiDefault=none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
MinJobAge=3600
KillWait=5
InactiveLimit=0
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF=$work/slurm.conf
  slurmctld -D -i -f "$SLURM_CONF" >"$work/slurmctld.out" 2>&1 &
  slurm_local_pids+=($!)
  slurmd -D -f "$SLURM_CONF" >"$work/slurmd.out" 2>&1 &
  slurm_local_pids+=($!)
  state=
  for ((i = 0; i < 300; i++)); do
    state=$(sinfo -h -N -o %t 2>/dev/null || true)
    [[ $state == idle ]] && break
    sleep 0.1
  done
  if [[ $state != idle ]]; then
    slurm_local_error="Slurm did not come up (node state '${state:-none}'): $(tail -3 "$work/slurmctld.log" "$work/slurmd.log" 2>/dev/null | tr '\n' ' ')"
    return 1
  fi
  echo "slurmctld and slurmd up on $node ($cpus CPUs)"
}

# The Slurm job script of docs/scale-out.md with its library= and out= lines
# set to $1 and $2.
slurm_local_job_script() {
  awk '/^## Slurm job array/ { section = 1 } section && /^```sh$/ { inside = 1; next }
       inside && /^```$/ { exit } inside { print }' "$root/docs/scale-out.md" |
    sed -e "s|^library=.*|library=$1|" -e "s|^out=.*|out=$2|"
}

# Waits until job $1 has left the queue (at most 10 minutes).
slurm_local_wait() {
  local i
  for ((i = 0; i < 3000; i++)); do
    [[ -z $(squeue -h -j "$1" 2>/dev/null) ]] && return 0
    sleep 0.2
  done
  return 1
}
