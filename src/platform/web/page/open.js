// The page's last part: everything is defined, and the program starts as the page opens.

start();
