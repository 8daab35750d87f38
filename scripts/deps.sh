#!/bin/sh
# Installs the Debian packages the build, the tests and the editor need, when any is missing.
set -e
PACKAGES="cmake ninja-build g++ make pkg-config
qt6-base-dev qt6-base-dev-tools libqscintilla2-qt6-dev qt6-image-formats-plugins libqt6svg6 qtkeychain-qt6-dev
libcurl4-openssl-dev libssl-dev libgl-dev libgtest-dev googletest libtidy-dev qt6-webengine-dev
xvfb xauth xdotool imagemagick fonts-dejavu-core twm openbox
dbus dbus-x11 gnome-keyring
python3 python3-pyftpdlib python3-openssl openssl highlight time
python3-asyncssh openssh-client vsftpd openssh-server
clang libclang-rt-14-dev
desktop-file-utils appstream dpkg-dev groff-base"
# `deps.sh bench`: also the peers the benchmarks measure the program beside.
[ "${1:-}" = bench ] && PACKAGES="$PACKAGES geany sed tidy"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# Services that packages start on install are not wanted here.
$SUDO sh -c 'printf "#!/bin/sh\nexit 101\n" > /usr/sbin/policy-rc.d && chmod +x /usr/sbin/policy-rc.d'
$SUDO apt-get install -y -qq $missing
$SUDO rm -f /usr/sbin/policy-rc.d
# The FTP and SSH servers are for the tests, which start their own: when installed here, they are
# not enabled at boot either.
for service in vsftpd:vsftpd openssh-server:ssh; do
  case " $missing " in
    *" ${service%%:*} "*) command -v systemctl >/dev/null && $SUDO systemctl disable --quiet "${service#*:}" 2>/dev/null || true ;;
  esac
done
