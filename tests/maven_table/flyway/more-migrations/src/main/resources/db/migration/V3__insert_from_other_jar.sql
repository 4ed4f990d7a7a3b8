INSERT INTO greeting VALUES (2, 'from the other jar');
