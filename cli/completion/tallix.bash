# bash completion for tallix: its options, the values of -p, and file names
# after -f. Expressions get no completion. Installed where bash-completion
# loads it on demand (share/bash-completion/completions/tallix); it needs
# nothing of bash-completion itself, so it can also be sourced directly.

# The options of `tallix --help`, in its order; those that take a value
# after a blank or '='.
_tallix_options=(-h --help --version -f --file -D --define --thousands --decimal --comma-decimal -p
  --precision --max-work --max-line -j --jobs --json --steps --no-definitions)
_tallix_options_with_value=(-f --file -D --define --thousands --decimal -p --precision
  --max-work --max-line -j --jobs)

_tallix() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=""
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  # "--file=x": bash splits the word at '=' (COMP_WORDBREAKS).
  if [[ ${cur} == "=" ]]; then
    cur=""
  elif [[ ${prev} == "=" ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  COMPREPLY=()

  local i
  for ((i = 1; i < COMP_CWORD; i++)); do
    # After "--" every argument is an expression.
    [[ ${COMP_WORDS[i]} == "--" ]] && return 0
  done

  local option
  for option in "${_tallix_options_with_value[@]}"; do
    [[ ${prev} == "${option}" ]] || continue
    case ${prev} in
      -f | --file)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "${cur}")
        [[ "-" == "${cur}"* ]] && COMPREPLY+=("-")
        ;;
      -p | --precision)
        mapfile -t COMPREPLY < <(compgen -W "$(seq 2 18)" -- "${cur}")
        ;;
    esac
    return 0
  done

  # A '-' and then a digit, '.' or '(' starts an expression (-2+3).
  if [[ ${cur} == -* && ${cur} != -[0-9.\(]* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "${_tallix_options[*]}" -- "${cur}")
  fi
  return 0
}

complete -F _tallix tallix
