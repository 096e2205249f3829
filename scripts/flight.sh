# A moment in flight for the pictures, as --set options for the bench: 130 kn;
# tanks (quantity, capacity) MAIN 70/100, LEFT 30/50, NOSE 20/30, RIGHT 35/50;
# 40 units in the tank that "vaskfuel" reads, nose 3 degrees up; oil 75 and
# radiator 90 degrees Celsius (in Rankine); brake readings 12000, 20000 and 18000.
# Sourced by scripts/build.sh and cmake/release.sh.
flight="--set 61=130
  --set 305=70 --set 290=100 --set 304=30 --set 292=50 --set 385=20 --set 384=30 --set 303=35 --set 298=50
  --set 387=40 --set 77=-3 --set 416=626.67 --set 417=653.67
  --set 322=12000 --set 320=20000 --set 321=18000"
