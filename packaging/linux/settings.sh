# The package's build settings, read by make-deb.sh.
# Who answers for the package: a name and an address, as Debian asks of a Maintainer.
# QUILLORA_PACKAGE_MAINTAINER overrides it for one build.
package_maintainer="Quillora <desktop@quillora.com>"
