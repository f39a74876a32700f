# Sourced by the scripts that run node or npm: puts the project's own Node first on PATH when
# scripts/setup.sh has brought one (.tools/node, used when the system's Node is too old for the
# front end's toolchain).
quillora_node_bin="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/.tools/node/node_modules/.bin"
if [ -x "$quillora_node_bin/node" ]; then
  case ":$PATH:" in
    *":$quillora_node_bin:"*) ;;
    *) export PATH="$quillora_node_bin:$PATH" ;;
  esac
fi
unset quillora_node_bin
