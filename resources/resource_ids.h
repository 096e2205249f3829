/* Bitmap resource numbers. Included by the resource script, the gauge records
   and the artwork program, so each number is written here only. */
#pragma once

#define BMP_AIRSPEED_FACE 0x1000
#define BMP_AIRSPEED_NEEDLE 0x1100
#define BMP_FUEL0_FACE 0x1200
#define BMP_FUEL0_NEEDLE 0x1300
#define BMP_FUEL1_FACE 0x1400
#define BMP_TANK_NEEDLE 0x1500
#define BMP_FUEL2_FACE 0x1600
#define BMP_TANK_NEEDLE_SPARE 0x1700
#define BMP_OIL_FACE 0x1800
#define BMP_OIL_NEEDLE 0x1900
#define BMP_RAD_FACE 0x2000
#define BMP_RAD_NEEDLE 0x2100
#define BMP_BRAKE_FACE 0x2200
#define BMP_BRAKE_STARB_NEEDLE 0x2300
#define BMP_BRAKE_PORT_NEEDLE 0x2400
#define BMP_BRAKE_MAIN_NEEDLE 0x2500
#define BMP_SELECTOR_PLATE 0x2600
#define BMP_SELECTOR_LEVER 0x2700 /* frames 0x2700 to 0x2705 */
#define BMP_CONTENTS_FACE 0x2800
#define BMP_CONTENTS_COVER 0x2900
#define BMP_CONTENTS_NEEDLE 0x3000
