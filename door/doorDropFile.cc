/*
 * Picks the drop file reader by doorState.bbsType, which must be set beforehand; a type not listed
 * reads nothing.
 */
#include "door/doorDropFiles.h"

#include "door/doorState.h"

void doorReadDropFile() {
    switch (doorState.bbsType) {
    case 4: doorReadPcboard12(); break;
    case 5: doorReadChain(); break;
    case 7: doorReadDorinfo(); break;
    case 8: doorReadInfoBbs(); break;
    case 9: doorReadCallinfo(); break;
    case 10: doorReadPcboard14(); break;
    default: break;
    }
}
