/*
 * Defines the shared flow state; reset() repeats the initial values, so change both together.
 */
#include "learning/CustomVar.h"

int32_t CustomVar::stateBenua = 1;
int32_t CustomVar::stateBagian = 1;
int32_t CustomVar::jumlahNegara = 1;
int32_t CustomVar::jumlahBagian = 1;
bool CustomVar::bAni = true;

void CustomVar::reset() {
    stateBenua = 1;
    stateBagian = 1;
    jumlahNegara = 1;
    jumlahBagian = 1;
    bAni = true;
}
