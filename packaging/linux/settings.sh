# The package's build settings, read by make-deb.sh.
# Who answers for the package: a name and an address, as Debian asks of a Maintainer.
# QUILLORA_PACKAGE_MAINTAINER overrides it for one build.
package_maintainer="Quillora <desktop@quillora.com>"
# The project's page, which the software centres link to (AppStream asks for one).
package_homepage="https://quillora.com/"
