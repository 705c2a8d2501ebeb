#include "platform/core/Log.h"

int main() {
    rv::Log("<START> Raravedu");
    return 0;
}
