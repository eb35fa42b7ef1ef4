# Norvale's headless mode in a container, for batch runs (docs/scale-out.md).
# Build the package first, then the image, from the top of the repository:
#   scripts/package.sh && podman build -t norvale .
FROM debian:12

# The package from scripts/package.sh; keep one version in dist/. apt-get
# resolves its Depends (ffmpeg, the Qt 6 libraries) from Debian.
COPY dist/norvale_*.deb /tmp/deb/
RUN cd /tmp/deb \
 && apt-get update \
 && apt-get install -y --no-install-recommends ./norvale_*.deb \
 && rm -rf /tmp/deb /var/lib/apt/lists/*

# Settings and the log go to the home folder; nothing runs as root.
RUN useradd --create-home --shell /usr/sbin/nologin norvale
USER norvale
WORKDIR /home/norvale

ENTRYPOINT ["norvale", "--headless"]
CMD ["--help"]
