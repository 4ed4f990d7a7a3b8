INSERT INTO greeting VALUES (1, 'hello');
