# The one version record of both programs. Every version text, report parameter
# and stored "Version" value is generated from these numbers.
set(LEXORA_MAIN_VERSION_MAJOR 0)
set(LEXORA_MAIN_VERSION_MINOR 9)
set(LEXORA_MAIN_VERSION_REVISION 916)

set(LEXORA_UPDATER_VERSION_MAJOR 1)
set(LEXORA_UPDATER_VERSION_MINOR 1)
set(LEXORA_UPDATER_VERSION_REVISION 916)
