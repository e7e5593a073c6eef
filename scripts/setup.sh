#!/usr/bin/env bash
# Installs what the build, the tests and the dev stack need on a Debian 12 machine.
# Safe to run again: it only installs what is missing.
set -euo pipefail

cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ccache pkg-config git
    clang libclang-rt-14-dev clang-format-16
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    libjsoncpp-dev libcurl4-openssl-dev libcurl3-gnutls libboost-dev
    libpng-dev libjpeg62-turbo-dev libfreetype-dev fonts-nanum
    libsdl2-dev libsdl2-mixer-dev
    libpixman-1-dev
    python3 python3-pil sox lame
    xvfb xdotool x11-apps
    default-jdk-headless
    nodejs npm redis-server
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

# A machine whose Node.js already comes from elsewhere needs neither package.
if command -v node >/dev/null && command -v npm >/dev/null; then
    filtered=()
    for p in "${missing[@]}"; do
        [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p")
    done
    missing=("${filtered[@]}")
fi

if ((${#missing[@]})); then
    sudo=""
    if [[ "$(id -u)" != 0 ]]; then sudo="sudo"; fi
    echo "setup: installing ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The dev stack needs Node.js 20 or later; Debian 12's own is 18. An older
# one gets Node.js 20 from the npm registry, beside the project in .tools/,
# which the Makefile puts first on the PATH.
node_major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
if ((node_major < 20)) && [[ ! -x .tools/node_modules/.bin/node ]]; then
    echo "setup: Node.js $node_major is too old for the dev stack; installing Node.js 20 into .tools/"
    npm install --prefix .tools --no-audit --no-fund --no-save node@20
fi
export PATH="$PWD/.tools/node_modules/.bin:$PATH"

# The dev stack and the test peers. better-sqlite3 compiles on install, which takes a while.
if [[ -f server/package-lock.json ]]; then
    stamp=server/node_modules/.package-lock.json
    if [[ ! -f "$stamp" || server/package-lock.json -nt "$stamp" ]]; then
        echo "setup: installing the dev stack's packages"
        npm --prefix server ci --no-audit --no-fund
    fi
fi
